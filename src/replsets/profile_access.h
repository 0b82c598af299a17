// The one door to the replacement file: a request text in, a key list or a value out.
#pragma once

#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/result.h"

namespace zentrask::replsets {

/// What ProfileAccess does with the request in AppState::replacementSpec.
enum ProfileMode : int16_t {
    kListKeys = 0,    ///< "Section": every key name of the section, each followed by a NUL
    kReadValue = 1,   ///< "Section|name[=default]": the value, or the default when missing
    kWriteValue = 2,  ///< "Section|name=value": create or replace the key
};

/// Carries out the request in state.replacementSpec (section, "|", name, "=", value, cut
/// apart with PopToken) on the file state.iniPath. Key lists and values come whole, never cut
/// to a buffer. Listing and reading give empty text for a missing file or section; a write that
/// fails is ignored, as every step of the store is, and shows up as the entry missing from the next
/// load. Any other mode does nothing and returns empty text.
[[nodiscard]] std::string ProfileAccess(const core::AppState& state, int16_t mode);

/// The write of ProfileAccess (mode kWriteValue), for a caller that tells the user when the
/// entry was refused: the system's error (EINVAL for a name or text the file cannot hold).
[[nodiscard]] Result<void> WriteProfileValue(const core::AppState& state);

}  // namespace zentrask::replsets
