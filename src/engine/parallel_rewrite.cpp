// The new bytes of one large file's pieces, built and handed on by worker threads.
#include "engine/parallel_rewrite.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/new_bytes.h"
#include "platform/worker_thread.h"

namespace zentrask::engine {

void RewrittenPiece::AddBuilt(size_t length) {
    if (length == 0)
        return;
    if (!m_parts.empty() && m_parts.back().built &&
        m_parts.back().offset + m_parts.back().length == m_builtLength)
        m_parts.back().length += length;
    else
        m_parts.push_back(Part{true, false, m_builtLength, length});
    m_builtLength += length;
}

char* RewrittenPiece::BuiltRoom(size_t size) {
    if (m_builtLength + size > m_built.size())
        m_built.resize(std::max(2 * m_built.size(), m_builtLength + size));
    return m_built.data() + m_builtLength;
}

void RewrittenPiece::AddOld(size_t offset, size_t length, bool holdsHole) {
    m_parts.push_back(Part{false, holdsHole, offset, length});
}

// Reads pieces and builds their new bytes.
class PieceBuilder {
  public:
    PieceBuilder(const platform::File& file, const Needle& needle, const ScanOptions& options,
                 bool keepHits)
        : m_file(file),
          m_needle(needle),
          m_options(options),
          m_findLength(options.find.size()),
          m_keepHits(keepHits),
          m_paddedReplace(PaddedReplace(options.replace)) {}

    // Reads the old bytes of the piece whose hits start in [start, owned) of a file length
    // bytes long into piece, and builds its new bytes.
    Result<void> Make(RewrittenPiece& piece, int64_t start, int64_t owned, int64_t length) const;
    // Builds the new bytes of piece, whose old bytes it holds, from its old byte at from on.
    void Build(RewrittenPiece& piece, int64_t from) const;

  private:
    void BuildDense(RewrittenPiece& piece, const char* copyFrom) const;
    void BuildFilled(RewrittenPiece& piece, const char* copyFrom) const;
    // Passes the old bytes [begin, end) of piece unchanged.
    void PassOld(RewrittenPiece& piece, const char* begin, const char* end) const;

    const platform::File& m_file;
    const Needle& m_needle;
    const ScanOptions& m_options;
    const size_t m_findLength;
    const bool m_keepHits;
    const std::string m_paddedReplace;
};

Result<void> PieceBuilder::Make(RewrittenPiece& piece, int64_t start, int64_t owned,
                                int64_t length) const {
    piece.m_start = start;
    piece.m_owned = owned;
    const int64_t heldEnd = std::min(owned + static_cast<int64_t>(m_findLength) - 1, length);
    piece.m_oldLength = static_cast<size_t>(heldEnd - start);
    // Grown only: a worker's buffers serve one piece after another.
    if (piece.m_old.size() < piece.m_oldLength + kWideCopy)
        piece.m_old.resize(piece.m_oldLength + kWideCopy);
    auto read = m_file.ReadAt(start, piece.m_old.data(), piece.m_oldLength);
    if (!read)
        return read.error();
    // A rewrite must not mix what the file held with what it holds after the cut.
    if (*read < piece.m_oldLength)
        return platform::FileCutShort();
    Build(piece, start);
    return {};
}

void PieceBuilder::Build(RewrittenPiece& piece, int64_t from) const {
    piece.m_from = from;
    piece.m_hits.clear();
    piece.m_hitCount = 0;
    piece.m_lastHitEnd = from;
    piece.m_parts.clear();
    piece.m_builtLength = 0;
    const char* old = piece.m_old.data();
    const char* copyFrom = old + (from - piece.m_start);
    if (m_options.replaceMasks.empty())
        BuildDense(piece, copyFrom);
    else
        BuildFilled(piece, copyFrom);
    // The hits found lie wholly within the old bytes held, so they all start before the edge.
    piece.m_end = std::max(piece.m_owned, piece.m_lastHitEnd);
    PassOld(piece, old + (piece.m_lastHitEnd - piece.m_start), old + (piece.m_end - piece.m_start));
}

void PieceBuilder::BuildDense(RewrittenPiece& piece, const char* copyFrom) const {
    const size_t n = m_findLength;
    const size_t replaceLength = m_options.replace.size();
    const char* old = piece.m_old.data();
    const char* end = old + piece.m_oldLength;
    // Runs whose whole copy steps would read past the old bytes' room are copied as they are.
    const char* wideUpTo = old + piece.m_old.size() - kWideCopy;
    const size_t stretch = std::max(kDenseStretch, 2 * n);
    if (piece.m_found.size() < stretch + Needle::kCollectSlack)
        piece.m_found.resize(stretch + Needle::kCollectSlack);
    const char** found = piece.m_found.data();
    const char* p = copyFrom;
    while (static_cast<size_t>(end - p) >= n) {
        const char* to = static_cast<size_t>(end - p) > stretch ? p + stretch : end;
        const size_t count = m_needle.CollectApart(p, to, found);
        if (count != 0) {
            const size_t size = BuiltLength(copyFrom, found, count, n, replaceLength);
            char* out = piece.BuiltRoom(size + kWideCopy + kReplaceCopy);
            Building building{out, copyFrom};
            for (;;) {
                BuildRuns(building, found, count, n, m_paddedReplace.data(), replaceLength,
                          wideUpTo);
                piece.AddBuilt(static_cast<size_t>(building.out - out));
                if (building.built == count)
                    break;
                // A long run may go on its own, a run near the end is copied as it is.
                const char* hit = found[building.built];
                PassOld(piece, building.from, hit);
                std::memcpy(piece.m_built.data() + piece.m_builtLength, m_options.replace.data(),
                            replaceLength);
                piece.AddBuilt(replaceLength);
                out = piece.m_built.data() + piece.m_builtLength;
                building = Building{out, hit + n, building.built + 1};
            }
            if (m_keepHits) {
                for (size_t i = 0; i < count; ++i)
                    piece.m_hits.push_back(piece.m_start + (found[i] - old));
            }
            piece.m_hitCount += static_cast<int64_t>(count);
            copyFrom = building.from;
            piece.m_lastHitEnd = piece.m_start + (copyFrom - old);
        }
        if (to == end)
            break;
        // The next stretch starts where an occurrence not wholly in this one may start, and
        // after the last hit.
        p = std::max(to - n + 1, count != 0 ? found[count - 1] + n : p);
    }
}

void PieceBuilder::BuildFilled(RewrittenPiece& piece, const char* copyFrom) const {
    const size_t n = m_findLength;
    const char* old = piece.m_old.data();
    m_needle.ForEachApart(copyFrom, old + piece.m_oldLength, [&](const char* hit) {
        PassOld(piece, copyFrom, hit);
        const std::string written = ReplacementFor(m_options, std::string_view(hit, n));
        std::memcpy(piece.BuiltRoom(written.size()), written.data(), written.size());
        piece.AddBuilt(written.size());
        if (m_keepHits)
            piece.m_hits.push_back(piece.m_start + (hit - old));
        ++piece.m_hitCount;
        copyFrom = hit + n;
        piece.m_lastHitEnd = piece.m_start + (copyFrom - old);
    });
}

void PieceBuilder::PassOld(RewrittenPiece& piece, const char* begin, const char* end) const {
    const auto size = static_cast<size_t>(end - begin);
    if (size == 0)
        return;
    const auto offset = static_cast<size_t>(begin - piece.m_old.data());
    if (size >= kKeepFrom) {
        const int64_t at = piece.m_start + static_cast<int64_t>(offset);
        const bool hole = platform::HoleWithin(m_file, at, at + static_cast<int64_t>(size));
        // A run before any new bytes (a piece without hits, mostly) goes out as it was read.
        if (hole || piece.m_parts.empty()) {
            piece.AddOld(offset, size, hole);
            return;
        }
    }
    std::memcpy(piece.BuiltRoom(size), begin, size);
    piece.AddBuilt(size);
}

namespace {

// The workers of one RewriteInPieces: each takes the next piece, builds it, and waits for its
// turn to hand it on.
class PieceRewrite {
  public:
    PieceRewrite(const platform::File& file, int64_t from, int64_t length, const Needle& needle,
                 const ScanOptions& options, unsigned workers, int64_t pieceSize, bool keepHits,
                 PieceWriter& writer)
        : m_builder(file, needle, options, keepHits),
          m_from(from),
          m_length(length),
          m_pieceSize(std::max<int64_t>(pieceSize, 1)),
          m_pieceCount(static_cast<size_t>((length - from + m_pieceSize - 1) / m_pieceSize)),
          m_writer(writer),
          m_turns(workers),
          m_handedTo(from) {}

    Result<bool> Run(const std::function<bool(int64_t, int64_t)>& progress);

  private:
    void Work();
    // Ends every worker's wait.
    void Stop();

    const PieceBuilder m_builder;
    const int64_t m_from;
    const int64_t m_length;
    const int64_t m_pieceSize;
    const size_t m_pieceCount;
    PieceWriter& m_writer;

    std::mutex m_mutex;
    // One for each worker, which waits on the one of the piece it holds: of the pieces in
    // flight, one for each worker, no two share one.
    std::vector<std::condition_variable> m_turns;
    std::condition_variable m_progress;  // for the calling thread
    size_t m_nextToMake = 0;
    size_t m_nextToHand = 0;
    int64_t m_handedTo;  // the end of the last piece handed on
    int64_t m_hitsHanded = 0;
    size_t m_told = 0;  // the pieces handed on when progress was last told
    std::optional<Error> m_error;
    bool m_stopping = false;
};

// The calling thread is woken to tell of progress once this many pieces have been handed on
// since it last told, and no more than twice as many are handed on before it has: a stop it
// is asked for takes effect within that many pieces, however slow it is to wake.
constexpr size_t kPiecesPerProgress = 8;

void PieceRewrite::Work() {
    RewrittenPiece piece;
    for (;;) {
        size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping || m_nextToMake >= m_pieceCount)
                return;
            index = m_nextToMake++;
        }
        const int64_t start = m_from + static_cast<int64_t>(index) * m_pieceSize;
        auto made = m_builder.Make(piece, start, std::min(start + m_pieceSize, m_length), m_length);
        int64_t handedTo = 0;
        {
            std::unique_lock lock(m_mutex);
            m_turns[index % m_turns.size()].wait(lock, [&] {
                return m_stopping ||
                       (m_nextToHand == index && index < m_told + 2 * kPiecesPerProgress);
            });
            if (m_stopping)
                return;
            if (!made) {
                m_error = made.error();
                Stop();
                return;
            }
            handedTo = m_handedTo;
        }
        // No other worker hands on or looks at what is handed on until this one's turn ends.
        if (handedTo > piece.from())
            m_builder.Build(piece, handedTo);
        m_writer.Take(piece);
        {
            std::lock_guard lock(m_mutex);
            m_handedTo = piece.end();
            m_hitsHanded += piece.hitCount();
            ++m_nextToHand;
            if (m_nextToHand == m_told + kPiecesPerProgress || m_nextToHand == m_pieceCount)
                m_progress.notify_one();
            m_turns[m_nextToHand % m_turns.size()].notify_one();
        }
    }
}

void PieceRewrite::Stop() {
    m_stopping = true;
    for (std::condition_variable& turn : m_turns)
        turn.notify_all();
    m_progress.notify_one();
}

Result<bool> PieceRewrite::Run(const std::function<bool(int64_t, int64_t)>& progress) {
    std::vector<std::unique_ptr<platform::WorkerThread>> threads;
    for (size_t i = 0; i < m_turns.size(); ++i)
        threads.push_back(std::make_unique<platform::WorkerThread>([this] { Work(); }));
    bool stopped = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_progress.wait(lock, [&] {
            return m_stopping || m_nextToHand == m_pieceCount ||
                   m_nextToHand >= m_told + kPiecesPerProgress;
        });
        if (m_stopping || m_nextToHand == m_pieceCount)
            break;
        const size_t handed = m_nextToHand;
        const int64_t hits = m_hitsHanded;
        const int64_t handedTo = m_handedTo;
        lock.unlock();
        const bool goOn = progress(hits, handedTo);
        lock.lock();
        if (!goOn) {
            stopped = true;
            Stop();
            break;
        }
        m_told = handed;
        m_turns[m_nextToHand % m_turns.size()].notify_one();
    }
    lock.unlock();
    threads.clear();  // waits for them
    if (m_error)
        return *m_error;
    return !stopped;
}

}  // namespace

Result<bool> RewriteInPieces(const platform::File& file, int64_t from, int64_t length,
                             const Needle& needle, const ScanOptions& options, unsigned workers,
                             int64_t pieceSize, bool keepHits, PieceWriter& writer,
                             const std::function<bool(int64_t, int64_t)>& progress) {
    PieceRewrite rewrite(file, from, length, needle, options, std::max(workers, 1u), pieceSize,
                         keepHits, writer);
    return rewrite.Run(progress);
}

}  // namespace zentrask::engine
