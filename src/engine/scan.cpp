// The per-file search and rewrite. The file is read in large blocks and searched with the
// byte search of byte_search.h; the window of the report is derived for each hit from the
// previous handled hit, never read as such.
#include "engine/scan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/byte_notation.h"
#include "engine/byte_search.h"
#include "engine/mapped_candidates.h"
#include "engine/new_bytes.h"
#include "engine/parallel_candidates.h"
#include "engine/parallel_rewrite.h"
#include "platform/mapped_read.h"

namespace zentrask::engine {
namespace {

constexpr size_t kReadBlock = size_t{256} << 10;
// The new bytes leave in pieces of this size, written from the one buffer while the
// processor's cache still holds it: shorter writes cost the system more per byte, longer ones
// no longer fit the cache.
constexpr size_t kOutputBlock = size_t{512} << 10;
// The pieces of a large file whose new bytes worker threads build and write, and how many
// workers at most: the writing of the new file goes one piece at a time, and more workers, or
// shorter pieces, were measured to cost the system more time handing the file's pages
// from one processor to another than they save.
constexpr int64_t kRewritePiece = int64_t{2} << 20;
constexpr unsigned kRewriteWorkers = 2;
// A worker holds the new bytes of a whole piece: where the replace text is longer than the find
// text, its pieces are shorter by as much, so that their new bytes stay within kRewritePiece
// however many hits they hold, down to this length; a replace text that grows by more is
// rewritten on the scan's own thread, in output pieces of fixed size.
constexpr int64_t kShortestRewritePiece = int64_t{32} << 10;

class Scanner : private PieceWriter {
  public:
    /// buffer: the read buffer, grown as needed, whose first headLength bytes are the file's
    /// first bytes already.
    Scanner(const platform::File& file, const ScanOptions& options, const Needle& needle,
            std::vector<char>& buffer, size_t headLength, HitSink& sink, ByteOutput* output,
            RewriteDigest* digest)
        : m_file(file),
          m_options(options),
          m_needle(needle),
          m_sink(sink),
          m_output(output),
          m_digest(digest),
          m_n(static_cast<int64_t>(options.find.size())),
          m_window(WindowLength(m_n)),
          m_buffer(buffer),
          m_headLength(headLength) {}

    Result<ScanResult> Run();

  private:
    // A find-only scan over the candidates that worker threads, a mapping or small reads find
    // ahead of it.
    Result<ScanResult> RunOnCandidates(CandidateSource& candidates);
    // Puts the bytes the report needs around a hit at q into the buffer; false when the file
    // has ended before the hit's end.
    Result<bool> LoadAround(int64_t q);
    // Counts and reports the hit at q to the sink and handles its answer; false when the scan
    // ends there.
    Result<bool> ReportHit(int64_t q);
    enum class Mode { kAsk, kKeepRest, kReplaceRest };

    [[nodiscard]] int64_t BufferEnd() const {
        return m_bufStart + static_cast<int64_t>(m_bufLength);
    }
    [[nodiscard]] const char* At(int64_t offset) const {
        return m_buffer.data() + (offset - m_bufStart);
    }
    [[nodiscard]] bool AtEnd() const { return BufferEnd() >= m_length; }

    [[nodiscard]] int64_t OffsetOf(const char* p) const {
        return m_bufStart + (p - m_buffer.data());
    }

    Result<void> Refill(int64_t keepFrom);
    void CopyUpTo(int64_t offset);
    // Appends new bytes to the new file, through the one output buffer.
    void Emit(const char* data, size_t size) {
        // An empty replacement may come with no storage at all, and memcpy takes no null.
        if (size == 0)
            return;
        if (size <= m_out.size() - m_outLength) {
            std::memcpy(m_out.data() + m_outLength, data, size);
            m_outLength += size;
            return;
        }
        EmitAfterFlush(data, size);
    }
    void Emit(std::string_view bytes) { Emit(bytes.data(), bytes.size()); }
    void EmitAfterFlush(const char* data, size_t size);
    // Passes the old bytes [from, to), which are in the buffer, unchanged to the new file.
    void PassOld(const char* from, const char* to) {
        const auto size = static_cast<size_t>(to - from);
        const int64_t offset = OffsetOf(from);
        if (size >= kKeepFrom &&
            platform::HoleWithin(m_file, offset, offset + static_cast<int64_t>(size)))
            Keep(offset, static_cast<int64_t>(size), std::string_view(from, size));
        else
            Emit(from, size);
    }
    // Hands the output a run of the old file's bytes that stays unchanged (held: the bytes,
    // when they are in the buffer).
    void Keep(int64_t from, int64_t length, std::string_view held);
    // Tells the digest of the old bytes up to offset that stay as they are (they are in the
    // buffer: no hit can begin before the bytes that a refill keeps).
    void Settle(int64_t offset) {
        if (m_digest != nullptr && offset > m_digest->oldOffset())
            m_digest->Keep(std::string_view(At(m_digest->oldOffset()),
                                            static_cast<size_t>(offset - m_digest->oldOffset())));
    }
    void FlushOutput();
    // Hands new bytes to the output.
    void WriteOut(std::string_view bytes);
    void ReplaceRest(const char* begin, const char* end);
    // ReplaceRest for a replace text without wildcards: a stretch at a time (see
    // kDenseStretch); false when a stretch's new bytes would not fit in one output piece
    // (the rest is then left to ReplaceRest).
    bool ReplaceRestInStretches(const char* begin, const char* end);
    // Replaces the count hits of one stretch, building the new bytes in the output buffer.
    bool ReplaceStretch(const char* const* hits, size_t count);
    // Whether the rest of the file, every hit of which is replaced, is long enough to be built
    // by worker threads (ReplaceRestInPieces), and its new bytes grow little enough.
    [[nodiscard]] bool RestInPieces() const {
        return m_options.threads > 1 && m_length - m_pos >= m_options.parallelFrom &&
               RewritePiece() >= kShortestRewritePiece;
    }
    // How long the pieces of ReplaceRestInPieces are: kRewritePiece new bytes at the most.
    [[nodiscard]] int64_t RewritePiece() const {
        const size_t n = m_options.find.size();
        const auto growth =
            static_cast<int64_t>((std::max(m_options.replace.size(), n) + n - 1) / n);
        return kRewritePiece / growth;
    }
    // ReplaceRest for the whole rest of the file, built piece by piece on worker threads;
    // false when the sink stops the scan.
    Result<bool> ReplaceRestInPieces();
    // Writes a piece built on a worker thread (called on that thread, one piece at a time).
    void Take(const RewrittenPiece& piece) override;
    // Tells the digest of a piece's hits and of its old bytes that stay.
    void DigestPiece(const RewrittenPiece& piece);
    // Makes room for size bytes after the output buffer's bytes; false when no piece holds them.
    bool OutputRoom(size_t size);
    [[nodiscard]] Hit MakeHit(int64_t q) const;
    // Handles a hit at q with action; false when the scan stops.
    Result<bool> Handle(int64_t q, HitAction action);
    void Finish();

    const platform::File& m_file;
    const ScanOptions& m_options;
    const Needle& m_needle;
    HitSink& m_sink;
    ByteOutput* m_output;
    RewriteDigest* m_digest;
    const int64_t m_n;
    const int64_t m_window;

    int64_t m_length = 0;
    std::vector<char>& m_buffer;
    size_t m_headLength;
    int64_t m_bufStart = 0;
    size_t m_bufLength = 0;

    int64_t m_pos = 0;   // where the search for the next hit starts
    int64_t m_base = 0;  // where the report's window after the previous handled hit starts
    Mode m_mode = Mode::kAsk;

    bool m_outputStarted = false;
    int64_t m_copied = 0;     // bytes of the file passed to the output (or replaced)
    std::vector<char> m_out;  // allocated where the output starts
    size_t m_outLength = 0;
    std::unique_ptr<const char*[]> m_hits;  // of a stretch, while every hit is replaced
    std::string m_paddedReplace;            // the replace bytes, with room for whole copy steps
    ScanResult m_result;
};

Result<void> Scanner::Refill(int64_t keepFrom) {
    keepFrom = std::clamp(keepFrom, m_bufStart, BufferEnd());
    Settle(keepFrom);
    if (m_outputStarted && m_copied < keepFrom)
        CopyUpTo(keepFrom);
    const size_t keep = static_cast<size_t>(BufferEnd() - keepFrom);
    // The first bytes of a file read at its open are in place already.
    if (keepFrom != m_bufStart)
        std::memmove(m_buffer.data(), At(keepFrom), keep);
    m_bufStart = keepFrom;
    m_bufLength = keep;
    const size_t room = m_buffer.size() - keep;
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(room), m_length - BufferEnd()));
    auto read = m_file.ReadAt(BufferEnd(), m_buffer.data() + keep, wanted);
    if (!read)
        return read.error();
    m_bufLength += *read;
    if (*read < wanted) {
        // A rewrite must not mix what the file held with what it holds after the cut.
        if (m_options.replaceMode)
            return platform::FileCutShort();
        // A find ends where the bytes end.
        m_length = BufferEnd();
    }
    return {};
}

void Scanner::EmitAfterFlush(const char* data, size_t size) {
    if (m_result.writeFailed)
        return;
    while (size > 0) {
        if (m_outLength == m_out.size())
            FlushOutput();
        const size_t part = std::min(size, m_out.size() - m_outLength);
        std::memcpy(m_out.data() + m_outLength, data, part);
        m_outLength += part;
        data += part;
        size -= part;
    }
}

void Scanner::FlushOutput() {
    if (m_outLength == 0)
        return;
    WriteOut(std::string_view(m_out.data(), m_outLength));
    m_outLength = 0;
}

void Scanner::WriteOut(std::string_view bytes) {
    if (m_result.writeFailed)
        return;
    if (m_output->Write(bytes))
        m_result.bytesWritten += static_cast<int64_t>(bytes.size());
    else
        m_result.writeFailed = true;
}

void Scanner::Keep(int64_t from, int64_t length, std::string_view held) {
    FlushOutput();
    if (m_result.writeFailed)
        return;
    if (m_output->Keep(from, length, held))
        m_result.bytesWritten += length;
    else
        m_result.writeFailed = true;
}

// Passes the file's bytes from m_copied up to offset to the output. Bytes that have left the
// buffer (only before the first hit, when nothing was being written yet) are not read again:
// the output copies them from the file.
void Scanner::CopyUpTo(int64_t offset) {
    if (offset <= m_copied)
        return;
    if (m_output == nullptr) {
        m_result.writeFailed = true;
    } else if (!m_result.writeFailed) {
        if (m_copied < m_bufStart) {
            const int64_t left = std::min(offset, m_bufStart);
            Keep(m_copied, left - m_copied, {});
            m_copied = left;
        }
        if (offset > m_copied)
            PassOld(At(m_copied), At(offset));
    }
    m_copied = offset;
}

bool Scanner::OutputRoom(size_t size) {
    if (size + kWideCopy > kOutputBlock)
        return false;
    if (m_outLength + size + kWideCopy > kOutputBlock)
        FlushOutput();
    return true;
}

bool Scanner::ReplaceStretch(const char* const* hits, size_t count) {
    const char* copyFrom = At(m_copied);
    const size_t n = static_cast<size_t>(m_n);
    const size_t replaceLength = m_options.replace.size();
    const size_t size = BuiltLength(copyFrom, hits, count, n, replaceLength);
    if (!OutputRoom(size))
        return false;
    // Runs whose whole copy steps would read past the buffer are copied as they are.
    const char* wideUpTo = m_buffer.data() + m_buffer.size() - kWideCopy;
    const char* replace = m_paddedReplace.data();
    Building building{m_out.data() + m_outLength, copyFrom};
    for (;;) {
        BuildRuns(building, hits, count, n, replace, replaceLength, wideUpTo);
        if (building.built == count)
            break;
        // A long run goes on its own, a run near the buffer's end is copied as it is.
        const char* hit = hits[building.built];
        m_outLength = static_cast<size_t>(building.out - m_out.data());
        if (static_cast<size_t>(hit - building.from) >= kKeepFrom) {
            PassOld(building.from, hit);
        } else {
            Emit(building.from, static_cast<size_t>(hit - building.from));
        }
        Emit(m_options.replace);
        building = Building{m_out.data() + m_outLength, hit + n, building.built + 1};
    }
    m_outLength = static_cast<size_t>(building.out - m_out.data());
    if (m_digest != nullptr) {
        for (size_t i = 0; i < count; ++i) {
            Settle(OffsetOf(hits[i]));
            m_digest->Replaced(std::string_view(hits[i], n), m_options.replace);
        }
    }
    m_copied = OffsetOf(building.from);
    m_result.hits += static_cast<int64_t>(count);
    m_result.lengthDelta +=
        static_cast<int64_t>(count) * (static_cast<int64_t>(replaceLength) - m_n);
    return true;
}

bool Scanner::ReplaceRestInStretches(const char* begin, const char* end) {
    // No longer than the buffer, so that a small file needs no more room for its hits than
    // for its bytes: the buffer is then one stretch.
    const size_t stretch =
        std::min(std::max(kDenseStretch, 2 * static_cast<size_t>(m_n)), m_buffer.size());
    if (!m_hits) {
        m_hits = std::make_unique_for_overwrite<const char*[]>(stretch + Needle::kCollectSlack);
        m_paddedReplace = PaddedReplace(m_options.replace);
    }
    const char* from = begin;
    while (end - from >= m_n) {
        const char* to = end - from > static_cast<ptrdiff_t>(stretch) ? from + stretch : end;
        const size_t count = m_needle.CollectApart(from, to, m_hits.get());
        if (count != 0 && !ReplaceStretch(m_hits.get(), count)) {
            // The stretch's hits are left to the caller, from its first on.
            m_pos = OffsetOf(m_hits[0]);
            return false;
        }
        if (to == end)
            break;
        // The next stretch starts where an occurrence not wholly in this one may start, and
        // after the last hit.
        from = std::max(to - m_n + 1, count != 0 ? m_hits[count - 1] + m_n : from);
    }
    m_pos = std::max(m_copied, BufferEnd() - m_n + 1);
    return true;
}

// Every hit in [begin, end) replaced without a call: copy the bytes between hits, then the
// replace bytes.
void Scanner::ReplaceRest(const char* begin, const char* end) {
    if (m_options.replaceMasks.empty() && ReplaceRestInStretches(begin, end))
        return;
    begin = At(m_pos);
    const char* copyFrom = At(m_copied);
    const size_t n = static_cast<size_t>(m_n);
    const char* replace = m_options.replace.data();
    const size_t replaceLength = m_options.replace.size();
    const bool filled = !m_options.replaceMasks.empty();
    int64_t hits = 0;
    m_needle.ForEachApart(begin, end, [&](const char* p) {
        PassOld(copyFrom, p);
        const std::string_view matched(p, n);
        std::string filling;
        if (filled)
            filling = ReplacementFor(m_options, matched);
        const std::string_view written =
            filled ? filling : std::string_view(replace, replaceLength);
        Emit(written);
        if (m_digest != nullptr) {
            Settle(m_bufStart + (p - m_buffer.data()));
            m_digest->Replaced(matched, written);
        }
        copyFrom = p + n;
        ++hits;
    });
    m_copied = OffsetOf(copyFrom);
    m_result.hits += hits;
    m_result.lengthDelta += hits * (static_cast<int64_t>(replaceLength) - m_n);
    m_pos = std::max(m_copied, BufferEnd() - m_n + 1);
}

Result<bool> Scanner::ReplaceRestInPieces() {
    CopyUpTo(m_pos);
    Settle(m_pos);
    FlushOutput();
    const int64_t hitsBefore = m_result.hits;
    auto done = RewriteInPieces(
        m_file, m_pos, m_length, m_needle, m_options, std::min(m_options.threads, kRewriteWorkers),
        std::min(m_options.pieceSize, RewritePiece()), m_digest != nullptr, *this,
        [&](int64_t hits, int64_t end) { return m_sink.OnProgress(hitsBefore + hits, end); });
    if (done && !*done)
        m_result.stopped = true;
    return done;
}

void Scanner::Take(const RewrittenPiece& piece) {
    for (const RewrittenPiece::Part& part : piece.parts()) {
        if (part.holdsHole)
            Keep(piece.OldOffset(part), static_cast<int64_t>(part.length), piece.Bytes(part));
        else
            WriteOut(piece.Bytes(part));
    }
    if (m_digest != nullptr)
        DigestPiece(piece);
    const int64_t hits = piece.hitCount();
    m_result.hits += hits;
    m_result.lengthDelta += hits * (static_cast<int64_t>(m_options.replace.size()) - m_n);
    m_copied = m_pos = piece.end();
}

void Scanner::DigestPiece(const RewrittenPiece& piece) {
    for (const int64_t hit : piece.hits()) {
        m_digest->Keep(piece.Old(m_digest->oldOffset(), hit - m_digest->oldOffset()));
        const std::string_view matched = piece.Old(hit, m_n);
        if (m_options.replaceMasks.empty())
            m_digest->Replaced(matched, m_options.replace);
        else
            m_digest->Replaced(matched, ReplacementFor(m_options, matched));
    }
    m_digest->Keep(piece.Old(m_digest->oldOffset(), piece.end() - m_digest->oldOffset()));
}

Hit Scanner::MakeHit(int64_t q) const {
    // The window that finds q starts after the previous handled hit, moved on by whole steps
    // while q does not fit in it yet.
    const int64_t late = q - m_base - (m_window - m_n);
    const int64_t windowStart =
        m_base + (late > 0 ? (late + kWindowStep - 1) / kWindowStep : 0) * kWindowStep;
    const int64_t windowEnd = std::min(windowStart + m_window, m_length);
    const int64_t context = static_cast<int64_t>(kContextBytes);
    const int64_t beforeStart = std::max(windowStart, q - context);
    const int64_t afterEnd = std::min(windowEnd, q + m_n + context);
    Hit hit;
    hit.position = q + 1;
    hit.matched = std::string_view(At(q), static_cast<size_t>(m_n));
    hit.before = std::string_view(At(beforeStart), static_cast<size_t>(q - beforeStart));
    hit.after = std::string_view(At(q + m_n),
                                 static_cast<size_t>(std::max<int64_t>(0, afterEnd - q - m_n)));
    return hit;
}

Result<bool> Scanner::Handle(int64_t q, HitAction action) {
    if (action == HitAction::kStop) {
        m_result.stopped = true;
        return false;
    }
    if (!m_options.replaceMode) {
        m_pos = m_base = q + 1;
        if (action == HitAction::kKeepRest || action == HitAction::kReplaceRest)
            m_mode = Mode::kKeepRest;
        return true;
    }
    if (!m_outputStarted) {
        m_outputStarted = true;
        m_out.resize(kOutputBlock);
    }
    const bool replace = action == HitAction::kReplace || action == HitAction::kReplaceRest;
    if (replace) {
        CopyUpTo(q);
        const std::string_view matched(At(q), static_cast<size_t>(m_n));
        std::string filling;
        if (!m_options.replaceMasks.empty())
            filling = ReplacementFor(m_options, matched);
        const std::string_view written =
            m_options.replaceMasks.empty() ? std::string_view(m_options.replace) : filling;
        if (m_output == nullptr)
            m_result.writeFailed = true;
        else
            Emit(written);
        if (m_digest != nullptr) {
            Settle(q);
            m_digest->Replaced(matched, written);
        }
        m_copied = q + m_n;
        m_result.lengthDelta += static_cast<int64_t>(m_options.replace.size()) - m_n;
    }
    m_pos = m_base = q + m_n;
    if (action == HitAction::kReplaceRest)
        m_mode = Mode::kReplaceRest;
    else if (action == HitAction::kKeepRest)
        m_mode = Mode::kKeepRest;
    return true;
}

void Scanner::Finish() {
    Settle(m_length);
    if (m_outputStarted) {
        CopyUpTo(m_length);
        if (m_output != nullptr)
            FlushOutput();
    }
}

Result<bool> Scanner::ReportHit(int64_t q) {
    ++m_result.hits;
    auto go = Handle(q, m_sink.OnHit(MakeHit(q)));
    if (!go || !*go)
        return go;
    if (!m_sink.AfterHit(m_result.hits)) {
        m_result.stopped = true;
        return false;
    }
    return true;
}

Result<bool> Scanner::LoadAround(int64_t q) {
    const int64_t context = static_cast<int64_t>(kContextBytes);
    const int64_t from = std::max<int64_t>(q - context, 0);
    const int64_t to = std::min(q + m_n + context, m_length);
    if (from >= m_bufStart && to <= BufferEnd())
        return true;
    m_bufStart = from;
    m_bufLength = 0;
    const size_t wanted = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(m_buffer.size()), m_length - from));
    while (m_bufLength < wanted) {
        auto read = m_file.ReadAt(BufferEnd(), m_buffer.data() + m_bufLength, wanted - m_bufLength);
        if (!read)
            return read.error();
        if (*read == 0)
            break;
        m_bufLength += *read;
    }
    if (m_bufLength < wanted)
        m_length = BufferEnd();
    return q + m_n <= BufferEnd();
}

Result<ScanResult> Scanner::RunOnCandidates(CandidateSource& candidates) {
    for (;;) {
        if (m_mode == Mode::kKeepRest) {
            auto counted = candidates.CountPiece(m_pos);
            if (!counted)
                return counted.error();
            m_result.hits += counted->count;
            m_pos = counted->countedTo;
        } else {
            auto step = candidates.Next(m_pos);
            if (!step)
                return step.error();
            if (step->position) {
                const int64_t q = *step->position;
                auto loaded = LoadAround(q);
                if (!loaded)
                    return loaded.error();
                if (!*loaded)
                    break;
                auto go = ReportHit(q);
                if (!go)
                    return go.error();
                if (!*go)
                    return m_result;
                continue;
            }
            m_pos = step->searchedTo;
        }
        // A piece is done: counted, or searched without a hit.
        if (m_pos >= m_length)
            break;
        if (!m_sink.OnProgress(m_result.hits, m_pos)) {
            m_result.stopped = true;
            return m_result;
        }
    }
    if (!m_sink.OnEnd(m_result.hits))
        m_result.stopped = true;
    return m_result;
}

Result<ScanResult> Scanner::Run() {
    // The length fstat gave at the open: one call fewer for each file of a large tree.
    m_length = m_file.openedLength();
    m_result.fileLength = m_length;
    if (m_n == 0)
        return m_result;
    // Room for one block past what a refill keeps (the find text and the report's bytes).
    const size_t block = static_cast<size_t>(std::min<int64_t>(kReadBlock, m_length + 1));
    // A buffer kept from an earlier file may be larger: it only saves refills.
    m_buffer.resize(
        std::max(m_buffer.size(), block + static_cast<size_t>(m_n) + 4 * kContextBytes));
    m_bufLength = static_cast<size_t>(std::min(static_cast<int64_t>(m_headLength), m_length));
    if (!m_options.replaceMode && m_options.threads > 1 && m_length >= m_options.parallelFrom) {
        ParallelCandidates candidates(m_file, m_length, m_needle, static_cast<size_t>(m_n),
                                      m_options.threads, m_options.pieceSize);
        return RunOnCandidates(candidates);
    }
    // On one thread, a read copies each byte once more than a search of a mapping reads it,
    // but a mapping costs the setting up of its pages: which is faster depends on the sizes of
    // the pages the cache holds the file in, so each way is tried, the faster one kept, and the
    // other one tried again at the 16th piece, the 32nd, the 64th and so on.
    // A file that cannot be mapped at all (some file systems refuse) is read as usual.
    if (!m_options.replaceMode && m_options.mapped && m_length >= m_options.parallelFrom &&
        platform::MappedReadGuardInstalled() && platform::FileMapping::Map(m_file, 0, 1)) {
        MappedCandidates candidates(m_file, m_length, m_needle, static_cast<size_t>(m_n),
                                    m_options.pieceSize);
        return RunOnCandidates(candidates);
    }
    if (auto read = Refill(0); !read)
        return read.error();
    const int64_t context = static_cast<int64_t>(kContextBytes);
    for (;;) {
        const char* begin = At(m_pos);
        const char* end = m_buffer.data() + m_bufLength;
        if (m_mode == Mode::kKeepRest && !m_options.replaceMode) {
            m_result.hits += static_cast<int64_t>(m_needle.CountOverlapping(begin, end));
            m_pos = std::max(m_pos, BufferEnd() - m_n + 1);
        } else if (m_mode == Mode::kReplaceRest && m_output != nullptr && RestInPieces()) {
            auto done = ReplaceRestInPieces();
            if (!done)
                return done.error();
            if (!*done)
                return m_result;
            break;
        } else if (m_mode == Mode::kReplaceRest && m_output != nullptr) {
            ReplaceRest(begin, end);
        } else if (const char* found = m_needle.Find(begin, end)) {
            const int64_t q = m_bufStart + (found - m_buffer.data());
            if (m_mode == Mode::kAsk) {
                // The report needs the window's bytes after the hit: have them in the buffer.
                if (q + m_n + context > BufferEnd() && !AtEnd()) {
                    m_pos = q;
                    if (auto read = Refill(q - context); !read)
                        return read.error();
                    continue;
                }
                auto go = ReportHit(q);
                if (!go)
                    return go.error();
                if (!*go)
                    return m_result;
            } else {
                ++m_result.hits;
                auto go = Handle(
                    q, m_mode == Mode::kReplaceRest ? HitAction::kReplace : HitAction::kKeep);
                if (!go)
                    return go.error();
            }
            continue;
        } else {
            m_pos = std::max(m_pos, BufferEnd() - m_n + 1);
        }
        if (AtEnd())
            break;
        if (auto read = Refill(m_pos - context); !read)
            return read.error();
        if (!m_sink.OnProgress(m_result.hits, std::min(m_pos, m_length))) {
            m_result.stopped = true;
            return m_result;
        }
    }
    Finish();
    if (!m_sink.OnEnd(m_result.hits))
        m_result.stopped = true;
    return m_result;
}

}  // namespace

std::string ReplacementFor(const ScanOptions& options, std::string_view matched) {
    if (options.replaceMasks.empty())
        return options.replace;
    std::string wildcardBytes;
    for (size_t i = 0; i < options.findMasks.size() && i < matched.size(); ++i) {
        if (static_cast<unsigned char>(options.findMasks[i]) != 0xFF)
            wildcardBytes += matched[i];
    }
    core::BytePattern replace{options.replace, options.replaceMasks, false};
    // A replace text with more wildcards than the find text is refused before a run starts;
    // should one come here anyway, its extra wildcards keep their fixed halves only.
    wildcardBytes.resize(std::max(wildcardBytes.size(), replace.WildcardCount()), '\0');
    return core::ApplyWildcards(replace, wildcardBytes);
}

Result<ScanResult> ScanFile(const platform::File& file, const ScanOptions& options, HitSink& sink,
                            ByteOutput* output, RewriteDigest* digest) {
    const Needle needle(options.find, options.matchCase, options.findMasks);
    std::vector<char> buffer;
    Scanner scanner(file, options, needle, buffer, 0, sink, output, digest);
    return scanner.Run();
}

FileScanner::FileScanner(const ScanOptions& options)
    : m_options(options),
      m_needle(options.find, options.matchCase, options.findMasks),
      m_buffer(kHeadCapacity) {}

Result<ScanResult> FileScanner::Scan(const platform::File& file, HitSink& sink, size_t headLength) {
    Scanner scanner(file, m_options, m_needle, m_buffer, headLength, sink, nullptr, nullptr);
    return scanner.Run();
}

}  // namespace zentrask::engine
