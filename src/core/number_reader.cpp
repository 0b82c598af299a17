// The lenient reader of every number a user types or the program reads back from a line.
#include "core/number_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/byte_notation.h"

namespace zentrask::core {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

double ReadHex(const std::string& s, size_t i) {
    uint64_t value = 0;
    size_t written = 0;
    size_t significant = 0;
    for (; i < s.size(); ++i) {
        const int digit = HexDigitValue(s[i]);
        if (digit < 0)
            break;
        ++written;
        if (significant > 0 || digit != 0)
            ++significant;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    const bool typeMark = i < s.size() && s[i] == '&';
    // Wider than 32 bits: the value as it stands, which only a 64-bit file position takes;
    // wider than 64 bits: infinite, which every checked conversion refuses.
    if (significant > 16)
        return std::numeric_limits<double>::infinity();
    if (significant > 8)
        return static_cast<double>(value);
    if (written <= 4 && !typeMark) {
        return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
    }
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// A value beyond the range of double: infinite when its first digit stands at or above the
// units, zero when it stands below them (the exponent counted in).
double OutOfRange(std::string_view number) {
    const size_t exponentAt = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponentAt);
    int64_t order = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view exponent = number.substr(exponentAt + 1);
        const bool negative = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.remove_prefix(1);
        for (char c : exponent)
            order = std::min<int64_t>(order * 10 + (c - '0'), 1'000'000'000);
        if (negative)
            order = -order;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t firstDigit = mantissa.find_first_of("123456789");
    if (firstDigit == std::string_view::npos)
        return 0;
    order += firstDigit < point ? static_cast<int64_t>(point - firstDigit)
                                : -static_cast<int64_t>(firstDigit - point - 1);
    return order > 0 ? std::numeric_limits<double>::infinity() : 0;
}

// The value of a checked decimal number (sign, digits, fraction, exponent). Read the same way
// whatever the locale's decimal separator: the desktop toolkit switches the C library to the
// user's locale, where strtod would stop at the "." of "12.6".
double DecimalValue(std::string_view number) {
    const bool negative = number.front() == '-';
    if (number.front() == '-' || number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range)
        value = OutOfRange(number);
    return negative ? -value : value;
}

double ReadDecimal(const std::string& s, size_t i) {
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return DecimalValue(std::string_view(s).substr(start, i - start));
}

template <typename Int>
std::optional<Int> RoundTo(double value) {
    const double rounded = RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::nullopt;
    }
    return static_cast<Int>(rounded);
}

}  // namespace

double ReadNumber(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (!IsBlank(c))
            s += c;
    }
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h'))
        return ReadHex(s, 2);
    return ReadDecimal(s, 0);
}

double RoundHalfEven(double value) {
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return std::nearbyint(value);
}

std::optional<int16_t> RoundToInt16(double value) {
    return RoundTo<int16_t>(value);
}

std::optional<int64_t> RoundToInt64(double value) {
    const double rounded = RoundHalfEven(value);
    // 2^63 itself is not representable as int64_t; the largest double below it is.
    if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 ||
        rounded >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(rounded);
}

std::optional<int16_t> TakeLeadingInteger(std::string& s, std::string_view delimiter) {
    const std::optional<int16_t> value = RoundToInt16(ReadNumber(s));
    if (!value)
        return std::nullopt;
    const size_t at = s.empty() ? std::string::npos : s.find(delimiter);
    s = at == std::string::npos ? std::string() : s.substr(at + 1);
    return value;
}

}  // namespace zentrask::core
