// Error values for operations whose failure the caller decides how to show.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace zentrask {

/// A failed step: the system's error number (0 when there is none), its text, and what kind of
/// failure it is where a caller acts on that.
struct Error {
    enum class Kind {
        kSystem,        ///< the error number says it all
        kNoRoomBeside,  ///< the folder of a file takes no new file (the number says why)
        kNotAsciiText,  ///< a file that is not ASCII-compatible text
    };
    int code = 0;
    std::string message;
    Kind kind = Kind::kSystem;
};

namespace detail {
/// Ends the program: a caller took the value of a failed Result, which is a fault of the
/// program, not of its input. On in every build, as a plain assert is not.
[[noreturn]] inline void ValueOfFailedResult(const Error& error) {
    std::fprintf(stderr, "zentrask: the value of a failed step was used: %s\n",
                 error.message.c_str());
    std::abort();
}
/// Ends the program: a caller asked a successful Result for its error.
[[noreturn]] inline void ErrorOfSucceededResult() {
    std::fputs("zentrask: the error of a step that succeeded was asked for\n", stderr);
    std::abort();
}
}  // namespace detail

/// The value of a successful operation, or the Error that stopped it.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] T& value() & {
        Check();
        return *std::get_if<0>(&m_state);
    }
    [[nodiscard]] const T& value() const& {
        Check();
        return *std::get_if<0>(&m_state);
    }
    [[nodiscard]] T&& value() && {
        Check();
        return std::move(*std::get_if<0>(&m_state));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const Error& error() const {
        if (ok())
            detail::ErrorOfSucceededResult();
        return *std::get_if<1>(&m_state);
    }

  private:
    void Check() const {
        if (!ok())
            detail::ValueOfFailedResult(error());
    }

    std::variant<T, Error> m_state;
};

/// Result of an operation that yields nothing but success or an Error.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error& error() const { return m_error; }

  private:
    bool m_failed = false;
    Error m_error;
};

}  // namespace zentrask
