// The one door to the replacement file: a request text in, a key list or a value out.
#include "replsets/profile_access.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

#include "core/text_helpers.h"
#include "platform/ini_profile.h"

namespace zentrask::replsets {

namespace {

// Turns the request text held in the application state into one call on the profile file. Both
// entry points cut the request into the same three pieces first, and the write mode goes through
// WriteProfileValue, so callers that want the error and those that do not run the same write.
constexpr size_t kWhole = std::numeric_limits<size_t>::max();

struct Request {
    std::string section;
    std::string name;
    std::string value;
};

Request CutApart(const core::AppState& state) {
    Request request;
    // value holds what is left after each PopToken, so the section has to come off before the
    // name: "S|a=b=c" ends as S, a and b=c.
    request.value = state.replacementSpec;
    request.section = core::PopToken(request.value, "|");
    request.name = core::PopToken(request.value, "=");
    return request;
}

}  // namespace

Result<void> WriteProfileValue(const core::AppState& state) {
    const Request request = CutApart(state);
    return platform::WriteProfileString(request.section, request.name, request.value,
                                        state.iniPath);
}

std::string ProfileAccess(const core::AppState& state, int16_t mode) {
    const Request request = CutApart(state);
    const std::string& section = request.section;
    const std::string& name = request.name;
    const std::string& value = request.value;
    switch (mode) {
        case kListKeys:
            // nullopt for the name asks for the key list; kReadValue passes its name even when
            // empty.
            return platform::ReadProfileString(section, std::nullopt, "", kWhole, state.iniPath);
        case kReadValue:
            return platform::ReadProfileString(section, std::string_view(name), value, kWhole,
                                               state.iniPath);
        case kWriteValue:
            static_cast<void>(WriteProfileValue(state));
            return {};
        default:
            return {};
    }
}

}  // namespace zentrask::replsets
