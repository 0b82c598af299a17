// What every fuzz target uses: a check that stops the run with the broken invariant named, and
// a reader that cuts the fuzzer's input into the arguments of a call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zentrask::fuzz {

/// Stops the run when condition is false, naming the invariant; libFuzzer keeps the input.
inline void Check(bool condition, const char* invariant) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", invariant);
        std::abort();
    }
}

/// Takes arguments off the front of the fuzzer's input, in order; what is left is the last one.
class InputReader {
  public:
    InputReader(const uint8_t* data, size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    /// One byte (0 when the input is used up).
    [[nodiscard]] uint8_t Byte() {
        if (m_rest.empty())
            return 0;
        const auto byte = static_cast<uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    /// A string of up to maxLength bytes, its length taken from the next byte.
    [[nodiscard]] std::string Text(size_t maxLength) {
        // The length byte is taken off before the rest is measured.
        const size_t wanted = Byte() % (maxLength + 1);
        const size_t length = std::min(wanted, m_rest.size());
        std::string text(m_rest.substr(0, length));
        m_rest.remove_prefix(length);
        return text;
    }

    /// Whatever is left.
    [[nodiscard]] std::string Rest() {
        std::string rest(m_rest);
        m_rest = {};
        return rest;
    }

  private:
    std::string_view m_rest;
};

}  // namespace zentrask::fuzz
