// Candidate positions of one large file, found by worker threads piece by piece.
#include "engine/parallel_candidates.h"

#include <algorithm>

#include "engine/small_reads.h"

namespace zentrask::engine {
ParallelCandidates::ParallelCandidates(const platform::File& file, int64_t length,
                                       const Needle& needle, size_t findLength, unsigned threads,
                                       int64_t pieceSize)
    : m_file(file),
      m_length(length),
      m_needle(needle),
      m_findLength(findLength),
      m_pieceSize(std::max<int64_t>(pieceSize, 1)),
      m_head(m_pieceSize > 2 * kSmallRead && length > kSmallRead ? kSmallRead : 0),
      m_pieceCount(PieceOf(std::max<int64_t>(length, 1) - 1) + 1),
      m_threads(std::max(threads, 1u)),
      m_ahead(m_threads * 4),
      m_pieces(m_pieceCount) {}

size_t ParallelCandidates::PieceOf(int64_t offset) const {
    if (offset < m_head)
        return 0;
    return static_cast<size_t>(offset / m_pieceSize) + (m_head > 0 ? 1 : 0);
}

int64_t ParallelCandidates::PieceStart(size_t index) const {
    if (m_head == 0)
        return static_cast<int64_t>(index) * m_pieceSize;
    if (index == 0)
        return 0;
    return index == 1 ? m_head : static_cast<int64_t>(index - 1) * m_pieceSize;
}

int64_t ParallelCandidates::PieceEnd(size_t index) const {
    return std::min(PieceStart(index + 1), m_length);
}

ParallelCandidates::~ParallelCandidates() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_workers.clear();
}

void ParallelCandidates::Work() {
    std::vector<char> buffer;
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] {
                return m_stopping || m_nextToSearch >= m_pieceCount ||
                       m_nextToSearch < m_reader + m_ahead;
            });
            if (m_stopping || m_nextToSearch >= m_pieceCount)
                return;
            index = m_nextToSearch++;
        }
        Piece found = Search(index, buffer);
        bool awaited = false;
        {
            std::lock_guard lock(m_mutex);
            m_pieces[index] = std::move(found);
            awaited = index == m_reader;
        }
        // Only the reader waits for a piece, and only for the one it is at: the other workers
        // wait for the reader to move on.
        if (awaited)
            m_changed.notify_all();
    }
}

ParallelCandidates::Piece ParallelCandidates::Search(size_t index,
                                                     std::vector<char>& buffer) const {
    const int64_t start = PieceStart(index);
    const int64_t startsEnd = PieceEnd(index);
    Piece found;
    // Read in small steps: a buffer that stays in the processor's cache makes the kernel's
    // copy several times faster than one large read, and the search over it too.
    const auto overlap = static_cast<int64_t>(m_findLength) - 1;
    char* data = PageAlignedRoom(buffer, kSmallRead + static_cast<size_t>(overlap));
    for (int64_t stepStart = start; stepStart < startsEnd; stepStart += kSmallRead) {
        // Where hits are dense, keeping their positions costs several times what counting
        // them does: a piece begun before the reader turned to counting turns too.
        if (!found.count && stepStart >= m_countFrom.load(std::memory_order_relaxed))
            found.count = 0;
        const int64_t stepStartsEnd = std::min<int64_t>(stepStart + kSmallRead, startsEnd);
        const auto wanted =
            static_cast<size_t>(std::min(stepStartsEnd + overlap, m_length) - stepStart);
        // A file cut short while it is read ends where its bytes end, as in the serial scan.
        auto read = m_file.ReadAt(stepStart, data, wanted);
        if (!read) {
            found.error = read.error();
            break;
        }
        const size_t got = *read;
        // An occurrence that lies within the bytes read starts before stepStartsEnd, the
        // overlap being one byte short of the find text.
        const char* begin = data;
        const char* end = begin + got;
        if (found.count)
            *found.count += static_cast<int64_t>(m_needle.CountOverlapping(begin, end));
        else
            m_needle.AppendStarts(begin, end, stepStart, found.starts);
        if (got < wanted)
            break;
    }
    found.done = true;
    return found;
}

ParallelCandidates::Piece& ParallelCandidates::Await(size_t index) {
    if (m_workers.empty()) {
        // The first piece is the reader's own: by the time it needs a later one, it has said
        // whether it keeps positions or only counts, and the workers begin as it wants them.
        // A scan that ends within the first piece starts no thread at all.
        if (index == 0 && m_nextToSearch == 0) {
            m_nextToSearch = 1;
            std::vector<char> buffer;
            m_pieces[0] = Search(0, buffer);
            return m_pieces[0];
        }
        for (unsigned i = 0; i < m_threads; ++i)
            m_workers.push_back(std::make_unique<platform::WorkerThread>([this] { Work(); }));
    }
    std::unique_lock lock(m_mutex);
    if (index > m_reader) {
        for (size_t i = m_reader; i < index; ++i)
            m_pieces[i] = Piece{};
        m_reader = index;
        m_changed.notify_all();
    }
    m_changed.wait(lock, [&] { return m_pieces[index].done; });
    return m_pieces[index];
}

Result<ParallelCandidates::Step> ParallelCandidates::Next(int64_t from) {
    if (from >= m_length)
        return Step{std::nullopt, m_length};
    const size_t index = PieceOf(from);
    if (m_current == nullptr || index != m_currentIndex) {
        m_current = &Await(index);
        m_currentIndex = index;
        m_cursor = 0;
    }
    const Piece& piece = *m_current;
    if (piece.error)
        return *piece.error;
    // from never decreases: where hits are dense, the next start is a step or two away.
    while (m_cursor < piece.starts.size() && piece.starts[m_cursor] < from)
        ++m_cursor;
    if (m_cursor < piece.starts.size())
        return Step{piece.starts[m_cursor], piece.starts[m_cursor]};
    return Step{std::nullopt, PieceEnd(index)};
}

Result<CandidateSource::Counted> ParallelCandidates::CountPiece(int64_t from) {
    from = std::max<int64_t>(from, 0);
    if (from >= m_length)
        return Counted{0, m_length};
    if (m_countFrom.load(std::memory_order_relaxed) == INT64_MAX)
        m_countFrom.store(from, std::memory_order_relaxed);
    m_current = nullptr;
    const size_t index = PieceOf(from);
    const Piece& piece = Await(index);
    if (piece.error)
        return *piece.error;
    // Counting began in the piece at or after the first from, at a read's start; from is the
    // first or a piece's start: the counted occurrences all lie at or after it.
    const int64_t count =
        (piece.starts.end() - std::lower_bound(piece.starts.begin(), piece.starts.end(), from)) +
        piece.count.value_or(0);
    return Counted{count, PieceEnd(index)};
}

}  // namespace zentrask::engine
