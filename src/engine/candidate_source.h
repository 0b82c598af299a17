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
    /// The occurrences (overlapping ones included) starting at or after from, to the file's end.
    [[nodiscard]] virtual Result<int64_t> CountFrom(int64_t from) = 0;
};

}  // namespace zentrask::engine
