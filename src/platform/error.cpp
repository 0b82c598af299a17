// System errors as values.
#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace zentrask::platform {

Error SystemError(int code) {
    return Error{code, std::strerror(code)};
}

Error LastSystemError() {
    return SystemError(errno);
}

}  // namespace zentrask::platform
