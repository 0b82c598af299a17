// The positions of a find text in one large file, found on the scan's own thread piece by
// piece, each piece either in a mapping of the file (no copy of its bytes is made) or in small
// reads of it, whichever has searched this file faster so far: which one wins depends on the
// sizes of the pages that the system's cache holds the file in. Only for a program that has
// installed the mapped-read guard (platform/mapped_read.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "engine/byte_search.h"
#include "engine/candidate_source.h"
#include "platform/files.h"
#include "platform/mapped_read.h"

namespace zentrask::engine {

class MappedCandidates : public CandidateSource {
  public:
    /// file is length bytes long; it is taken pieceSize bytes at a time, each piece with an
    /// overlap of the find length minus one. A file found cut short fails the call that finds
    /// it so (a bus error under the guard, a read that comes up short, or a length that no
    /// longer holds at the end).
    MappedCandidates(const platform::File& file, int64_t length, const Needle& needle,
                     size_t findLength, int64_t pieceSize);

    [[nodiscard]] Result<Step> Next(int64_t from) override;
    [[nodiscard]] Result<Counted> CountPiece(int64_t from) override;

  private:
    enum Way { kMapped, kRead };

    /// Makes the piece that holds from the current one (choosing its way, and mapping it when
    /// mapped), unless it is already; began: when the call that needs it began, moved on to
    /// now when the last piece's cost is settled here.
    Result<void> EnterPieceOf(int64_t from, int64_t& began);
    /// The way of the next piece: each is tried once, then the faster is kept, the other tried
    /// again now and then (the page sizes may differ along the file).
    [[nodiscard]] Way ChooseWay() const;
    /// Bytes of the current piece from an offset on, overlap included; the occurrences that
    /// lie wholly within [begin, end) start before readEnd, where the next read begins.
    struct Held {
        const char* begin = nullptr;
        const char* end = nullptr;
        int64_t readEnd = 0;
    };
    /// The current piece's bytes from offset on: those of the mapping, or of the read that
    /// holds offset (read now unless it is in the buffer). A read that comes up short fails.
    Result<Held> HoldFrom(int64_t offset);
    /// Fails when the file is no longer the length it had (checked at its last piece: a file
    /// cut short within its last page reads as zero bytes there, without a bus error).
    [[nodiscard]] Result<void> CheckLength() const;

    const platform::File& m_file;
    const int64_t m_length;
    const Needle& m_needle;
    const size_t m_findLength;
    const int64_t m_pieceSize;

    int64_t m_pieceStart = -1;  // the current piece
    int64_t m_pieceEnd = 0;     // where its starts end
    Way m_way = kMapped;
    platform::FileMapping m_mapping;  // the current piece's, when mapped
    std::vector<char> m_buffer;       // holds the current read, when read, at m_bufferData
    char* m_bufferData = nullptr;
    int64_t m_bufferFrom = -1;  // the file offset of the buffer's first byte
    size_t m_bufferLength = 0;

    // What the pieces taken so far cost: for each way, the nanoseconds a byte took in the last
    // two pieces taken that way.
    int64_t m_piecesTaken = 0;
    std::vector<double> m_costs[2];
    int64_t m_spentNanos = 0;  // on the current piece so far
    int64_t m_searched = 0;    // bytes of the current piece searched so far
};

}  // namespace zentrask::engine
