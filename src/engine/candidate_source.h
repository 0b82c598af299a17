// Where a find-only scan takes the positions of its find text from when they are found ahead of
// it (on worker threads, or in a mapping of the file), rather than in its own read buffer.
#pragma once

#include <cstdint>
#include <optional>

#include "core/result.h"

namespace zentrask::engine {

class CandidateSource {
  public:
    virtual ~CandidateSource() = default;

    struct Step {
        std::optional<int64_t> position;  ///< the first occurrence at or after from, if found
        int64_t searchedTo = 0;  ///< when not found: no occurrence starts in [from, searchedTo)
    };
    /// Looks for the first occurrence starting at or after from within the piece that holds
    /// from (so that a caller sees each piece end and may report progress or stop there).
    /// from must not decrease between calls. Fails when the piece could not be read.
    [[nodiscard]] virtual Result<Step> Next(int64_t from) = 0;
    struct Counted {
        int64_t count = 0;      ///< occurrences (overlapping ones included) in [from, countedTo)
        int64_t countedTo = 0;  ///< the end of the piece that holds from
    };
    /// Counts the occurrences starting at or after from within the piece that holds from, so
    /// that a caller counting the rest of a file sees each piece end too. from must not
    /// decrease between calls, nor go back before a position passed to Next.
    [[nodiscard]] virtual Result<Counted> CountPiece(int64_t from) = 0;
};

}  // namespace zentrask::engine
