// The building of a rewrite's new bytes where every hit of a stretch is replaced by the same
// bytes: one tight loop over hits found beforehand, shared by the scan and the workers that
// build the pieces of a large file ahead of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrask::engine {

/// A run of unchanged bytes at least this long may hold a hole of a sparse file: it is looked
/// at, and one with a hole goes to the output on its own, which keeps the hole. Every other run
/// is copied in with the new bytes, so that the output gets whole pieces, not a short write
/// for each hit and a long one for each run between hits.
inline constexpr size_t kKeepFrom = size_t{64} << 10;
/// Runs of old bytes are built in with copies of this fixed size, as many as a run needs: most
/// runs between dense hits take one, whatever their length. Their bytes past the run are
/// written over next, and may be read past the run's end: the old bytes need this much room
/// after the last hit, the new bytes this much after the last byte built.
inline constexpr size_t kWideCopy = 128;
/// The replace bytes are copied in whole steps of this size: BuildRuns wants them padded to
/// whole steps.
inline constexpr size_t kReplaceCopy = 16;

/// Replacing every hit at once, the hits of a stretch of old bytes this long are found first,
/// then the new bytes built from them: two tight loops instead of one with a branch per hit.
inline constexpr size_t kDenseStretch = size_t{16} << 10;

/// The replace bytes padded to whole kReplaceCopy steps, as BuildRuns reads them.
[[nodiscard]] std::string PaddedReplace(std::string_view replace);

/// How many new bytes BuildRuns makes of the old bytes from from to the end of the last of
/// count hits, were no run long enough to be passed on apart.
[[nodiscard]] inline size_t BuiltLength(const char* from, const char* const* hits, size_t count,
                                        size_t findLength, size_t replaceLength) {
    return static_cast<size_t>(hits[count - 1] - from) - (count - 1) * findLength +
           count * replaceLength;
}

/// Where the building of a stretch's new bytes has got to.
struct Building {
    char* out;         ///< the next new byte goes here
    const char* from;  ///< the first old byte not yet passed on
    size_t built = 0;  ///< hits done
};

/// Builds, for the hits from building.built on (in rising order, none overlapping the one
/// before, and none before building.from), the old bytes up to each hit and then the replace
/// bytes (read padded to whole kReplaceCopy steps), stopping before a hit whose run of old bytes
/// is kKeepFrom or longer (it may hold a hole) or ends past wideUpTo (its copy steps would read
/// past the old bytes' room).
void BuildRuns(Building& building, const char* const* hits, size_t count, size_t findLength,
               const char* paddedReplace, size_t replaceLength, const char* wideUpTo);

}  // namespace zentrask::engine
