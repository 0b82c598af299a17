// The positions of a find text in one large file, found on the scan's own thread in a mapping
// of the file, piece by piece: no copy of the file's bytes is made to search them. Only for a
// program that has installed the mapped-read guard (platform/mapped_read.h).
#pragma once

#include <cstdint>

#include "core/result.h"
#include "engine/byte_search.h"
#include "engine/candidate_source.h"
#include "platform/files.h"
#include "platform/mapped_read.h"

namespace zentrask::engine {

class MappedCandidates : public CandidateSource {
  public:
    /// file is length bytes long; it is mapped pieceSize bytes at a time, each piece with an
    /// overlap of the find length minus one. A file found cut short fails the call that finds
    /// it so (a bus error under the guard, or a length that no longer holds at the end).
    MappedCandidates(const platform::File& file, int64_t length, const Needle& needle,
                     size_t findLength, int64_t pieceSize);

    [[nodiscard]] Result<Step> Next(int64_t from) override;
    [[nodiscard]] Result<Counted> CountPiece(int64_t from) override;

  private:
    /// Maps the piece that holds from, unless it is mapped already.
    Result<void> MapPieceOf(int64_t from);
    /// Fails when the file is no longer the length it had (checked at its last piece: a file
    /// cut short within its last page reads as zero bytes there, without a bus error).
    [[nodiscard]] Result<void> CheckLength() const;

    const platform::File& m_file;
    const int64_t m_length;
    const Needle& m_needle;
    const size_t m_findLength;
    const int64_t m_pieceSize;

    platform::FileMapping m_mapping;
    int64_t m_mappedFrom = -1;  // the file offset of the mapping's first byte
};

}  // namespace zentrask::engine
