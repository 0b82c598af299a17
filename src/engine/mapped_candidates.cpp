// Candidate positions of one large file, found in a mapping of it or in small reads of it.
#include "engine/mapped_candidates.h"

#include <algorithm>
#include <chrono>

#include "engine/small_reads.h"

namespace zentrask::engine {
namespace {

// The slower way is tried again at the piece this many pieces in, then at twice as many each
// time: a try costs what the slower way is slower by, and tried every 16th piece that made up
// a tenth of a one-thread search of a file that mapping suits.
constexpr int64_t kFirstRetry = 16;

int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Searches a file one mapped piece at a time, to find the next occurrence from an offset or to
// count those from there to the piece's end. Both calls first have MapPieceOf bring in the piece
// that holds the offset, then search it under ReadGuarded. They share the one mapping, so they
// must not overlap, and file and needle are held by reference and must outlive the object.
MappedCandidates::MappedCandidates(const platform::File& file, int64_t length, const Needle& needle,
                                   size_t findLength, int64_t pieceSize)
    : m_file(file),
      m_length(length),
      m_needle(needle),
      m_findLength(findLength),
      m_pieceSize(std::max<int64_t>(pieceSize, 1)) {}

MappedCandidates::Way MappedCandidates::ChooseWay() const {
    if (m_costs[kMapped].empty())
        return kMapped;
    if (m_costs[kRead].empty())
        return kRead;
    // The cheaper of a way's last two pieces: another program's work only ever adds to a
    // piece's time, and one piece slowed so must not turn the choice.
    const auto cost = [&](Way way) {
        return *std::min_element(m_costs[way].begin(), m_costs[way].end());
    };
    const Way faster = cost(kRead) < cost(kMapped) ? kRead : kMapped;
    if (m_piecesTaken >= kFirstRetry && (m_piecesTaken & (m_piecesTaken - 1)) == 0)
        return faster == kRead ? kMapped : kRead;
    return faster;
}

Result<void> MappedCandidates::EnterPieceOf(int64_t from, int64_t& began) {
    const int64_t start = from / m_pieceSize * m_pieceSize;
    if (start == m_pieceStart)
        return {};
    // The last piece's unmapping is part of its cost.
    m_mapping = platform::FileMapping();
    const int64_t now = NowNanos();
    m_spentNanos += now - began;
    began = now;
    if (m_searched > 0) {
        auto& costs = m_costs[m_way];
        if (costs.size() == 2)
            costs.erase(costs.begin());
        costs.push_back(static_cast<double>(m_spentNanos) / static_cast<double>(m_searched));
    }
    m_spentNanos = 0;
    m_searched = 0;
    m_way = ChooseWay();
    ++m_piecesTaken;
    m_bufferFrom = -1;
    m_pieceStart = -1;
    const int64_t pieceEnd = std::min(start + m_pieceSize, m_length);
    const int64_t end = std::min(pieceEnd + static_cast<int64_t>(m_findLength) - 1, m_length);
    if (m_way == kMapped) {
        auto mapped = platform::FileMapping::Map(m_file, start, static_cast<size_t>(end - start));
        if (!mapped)
            return mapped.error();
        m_mapping = std::move(mapped).value();
    }
    // Read as well as mapped: a stop at a hit before a cut must not hide that bytes are gone.
    if (end == m_length) {
        if (auto checked = CheckLength(); !checked)
            return checked.error();
    }
    m_pieceStart = start;
    m_pieceEnd = pieceEnd;
    return {};
}

Result<MappedCandidates::Held> MappedCandidates::HoldFrom(int64_t offset) {
    if (m_way == kMapped) {
        const char* data = m_mapping.data();
        return Held{data + (offset - m_pieceStart), data + m_mapping.size(), m_pieceEnd};
    }
    const int64_t readStart = m_pieceStart + (offset - m_pieceStart) / kSmallRead * kSmallRead;
    const int64_t readStartsEnd = std::min(readStart + kSmallRead, m_pieceEnd);
    if (readStart != m_bufferFrom) {
        const int64_t readEnd =
            std::min(readStartsEnd + static_cast<int64_t>(m_findLength) - 1, m_length);
        const auto wanted = static_cast<size_t>(readEnd - readStart);
        m_bufferData = PageAlignedRoom(m_buffer, wanted);
        m_bufferFrom = -1;
        auto got = m_file.ReadAt(readStart, m_bufferData, wanted);
        if (!got)
            return got.error();
        if (*got < wanted)
            return platform::MappedFileCutShort();
        m_bufferFrom = readStart;
        m_bufferLength = *got;
    }
    // The overlap is one byte short of the find text: whatever lies wholly in the bytes held
    // starts before the read's own end.
    return Held{m_bufferData + (offset - readStart), m_bufferData + m_bufferLength, readStartsEnd};
}

Result<void> MappedCandidates::CheckLength() const {
    auto length = m_file.Length();
    if (!length)
        return length.error();
    // A file that has grown passes, as nothing past m_length is mapped.
    if (*length < m_length)
        return platform::MappedFileCutShort();
    return {};
}

Result<CandidateSource::Step> MappedCandidates::Next(int64_t from) {
    if (from >= m_length)
        return Step{std::nullopt, m_length};
    int64_t began = NowNanos();
    if (auto entered = EnterPieceOf(from, began); !entered)
        return entered.error();
    std::optional<int64_t> position;
    int64_t at = from;
    while (at < m_pieceEnd && !position) {
        auto held = HoldFrom(at);
        if (!held)
            return held.error();
        const char* found = nullptr;
        auto search = [&] { found = m_needle.Find(held->begin, held->end); };
        if (m_way == kRead)
            search();
        else if (!platform::ReadGuarded(search))
            return platform::MappedFileCutShort();
        if (found != nullptr)
            position = at + (found - held->begin);
        else
            at = held->readEnd;
    }
    m_searched += position.value_or(at) - from;
    m_spentNanos += NowNanos() - began;
    if (position)
        return Step{position, *position};
    return Step{std::nullopt, m_pieceEnd};
}

Result<CandidateSource::Counted> MappedCandidates::CountPiece(int64_t from) {
    from = std::max<int64_t>(from, 0);
    if (from >= m_length)
        return Counted{0, m_length};
    int64_t began = NowNanos();
    if (auto entered = EnterPieceOf(from, began); !entered)
        return entered.error();
    size_t counted = 0;
    for (int64_t at = from; at < m_pieceEnd;) {
        auto held = HoldFrom(at);
        if (!held)
            return held.error();
        auto count = [&] { counted += m_needle.CountOverlapping(held->begin, held->end); };
        if (m_way == kRead)
            count();
        else if (!platform::ReadGuarded(count))
            return platform::MappedFileCutShort();
        at = held->readEnd;
    }
    m_searched += m_pieceEnd - from;
    m_spentNanos += NowNanos() - began;
    return Counted{static_cast<int64_t>(counted), m_pieceEnd};
}

}  // namespace zentrask::engine
