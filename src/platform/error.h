// System errors as values.
#pragma once

#include "core/result.h"

namespace zentrask::platform {

/// The Error for errno value code, with the system's text for it.
[[nodiscard]] Error SystemError(int code);

/// SystemError(errno) as it stands now.
[[nodiscard]] Error LastSystemError();

}  // namespace zentrask::platform
