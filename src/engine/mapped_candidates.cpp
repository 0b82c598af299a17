// Candidate positions of one large file, found in a mapping of it.
#include "engine/mapped_candidates.h"

#include <algorithm>

namespace zentrask::engine {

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

// Rounds from down to a multiple of the piece size. With pieces of 100, a find length of 5 and
// from 250, it maps bytes 200 to 303, so an occurrence starting at 299 is still whole.
Result<void> MappedCandidates::MapPieceOf(int64_t from) {
    const int64_t start = from / m_pieceSize * m_pieceSize;
    if (start == m_mappedFrom)
        return {};
    const int64_t end =
        std::min(start + m_pieceSize + static_cast<int64_t>(m_findLength) - 1, m_length);
    m_mapping = platform::FileMapping();
    auto mapped = platform::FileMapping::Map(m_file, start, static_cast<size_t>(end - start));
    if (!mapped)
        return mapped.error();
    m_mapping = std::move(mapped).value();
    m_mappedFrom = start;
    if (end == m_length)
        return CheckLength();
    return {};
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
    if (auto mapped = MapPieceOf(from); !mapped)
        return mapped.error();
    const char* begin = m_mapping.data() + (from - m_mappedFrom);
    const char* end = m_mapping.data() + m_mapping.size();
    const char* found = nullptr;
    auto search = [&] { found = m_needle.Find(begin, end); };
    if (!platform::ReadGuarded(search))
        return platform::MappedFileCutShort();
    // The overlap is one byte short of the find text: whatever lies wholly in the mapping
    // starts in this piece.
    if (found != nullptr) {
        const int64_t position = m_mappedFrom + (found - m_mapping.data());
        return Step{position, position};
    }
    // Nothing starts in the rest of this piece, so the search can go on at the next one: 300 in
    // the example above.
    return Step{std::nullopt, std::min(m_mappedFrom + m_pieceSize, m_length)};
}

Result<CandidateSource::Counted> MappedCandidates::CountPiece(int64_t from) {
    // A negative offset would put begin before the mapping.
    from = std::max<int64_t>(from, 0);
    if (from >= m_length)
        return Counted{0, m_length};
    if (auto mapped = MapPieceOf(from); !mapped)
        return mapped.error();
    const char* begin = m_mapping.data() + (from - m_mappedFrom);
    const char* end = m_mapping.data() + m_mapping.size();
    size_t counted = 0;
    auto search = [&] { counted = m_needle.CountOverlapping(begin, end); };
    if (!platform::ReadGuarded(search))
        return platform::MappedFileCutShort();
    return Counted{static_cast<int64_t>(counted), std::min(m_mappedFrom + m_pieceSize, m_length)};
}

}  // namespace zentrask::engine
