#include "replsets/profile_access.h"

#include <optional>
#include <string_view>

#include "core/text_helpers.h"
#include "platform/ini_profile.h"

namespace zentrask::replsets {

std::string ProfileAccess(const core::AppState& state, int16_t mode) {
    std::string rest = state.replacementSpec;
    const std::string section = core::PopToken(rest, "|");
    const std::string name = core::PopToken(rest, "=");
    const std::string& value = rest;
    switch (mode) {
        case kListKeys:
            return platform::ReadProfileString(section, std::nullopt, "", kProfileBufferSize,
                                               state.iniPath);
        case kReadValue:
            return platform::ReadProfileString(section, std::string_view(name), value,
                                               kProfileBufferSize, state.iniPath);
        case kWriteValue:
            static_cast<void>(platform::WriteProfileString(section, name, value, state.iniPath));
            return {};
        default:
            return {};
    }
}

}  // namespace zentrask::replsets
