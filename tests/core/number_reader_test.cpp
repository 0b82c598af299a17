// Tests of the number reader and of rounding its values to whole numbers.
#include "core/number_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

#include "support/temp_dir.h"

namespace zentrask::core {
namespace {

// Feeds text to ReadNumber and compares the double it returns, then checks the functions that
// round a double to a whole number. Tests with many inputs loop over a local table and trace the
// input, so a failure names its row. CommaLocale changes the number format of the whole process
// for one test; its destructor sets it back to "C" so that later tests are not affected.
TEST(ReadNumber, ReadsLeadingNumberLeniently) {
    // Hex of up to four digits reads as a signed 16-bit number, so &HFFFF is -1; a closing &
    // widens it, so &HFFFF& is 65535. Eight digits read as signed 32-bit. Blanks and line breaks
    // between digits are skipped: " \t1\n2" is 12.
    const struct {
        std::string_view input;
        double expected;
    } cases[] = {
        {"1000", 1000},
        {"1 000", 1000},
        {" \t1\n2", 12},
        {"12.6", 12.6},
        {"-7", -7},
        {"+3", 3},
        {".5", 0.5},
        {"1.5e2", 150},
        {"2E", 2},
        {"3e+", 3},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"000000015", 15},
        {"1234,5", 1234},
        {"25:", 25},
        {"&H10", 16},
        {"&HFFFF", -1},
        {"&HFFFF&", 65535},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H1000&", 4096},
        {"&hff", 255},
        {"&H", 0},
        {"&X1", 0},
        {"&H3E8:", 1000},
        {"&H 1 0", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_DOUBLE_EQ(ReadNumber(c.input), c.expected);
    }
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Switches the C library's number format to a locale whose decimal separator is a comma, as the
// desktop toolkit does for a user of such a locale; builds one when none is installed.
class CommaLocale {
  public:
    // Builds a locale only if no installed one gives a comma. LOCPATH has to be set before the
    // last Use, because setlocale looks there for the built locale. When localedef fails, m_active
    // keeps the false left by the last attempt.
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (Use(name))
                return;
        }
        const std::string build =
            "localedef -i de_DE -f UTF-8 " + m_dir.Join("de_DE.UTF-8") + " >/dev/null 2>&1";
        if (std::system(build.c_str()) == 0) {
            setenv("LOCPATH", m_dir.path().c_str(), 1);
            Use("de_DE.UTF-8");
        }
    }
    // This body runs before m_dir is destroyed, so the process leaves the built locale while its
    // directory object still exists.
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    [[nodiscard]] bool active() const { return m_active; }

  private:
    // A non-null result of setlocale is not enough: the separator is read back, and a locale with
    // any other one counts as a failure.
    bool Use(const char* name) {
        m_active = std::setlocale(LC_NUMERIC, name) != nullptr &&
                   std::string(std::localeconv()->decimal_point) == ",";
        return m_active;
    }

    testing::TempDir m_dir;
    bool m_active = false;
};

TEST(ReadNumber, ReadsTheSameUnderALocaleWithADecimalComma) {
    const CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma can be had here";
    const struct {
        std::string_view input;
        double expected;
    } cases[] = {{"12.6", 12.6}, {"1.5e2", 150}, {"-.5", -0.5}, {"1,5", 1}, {"1e400", kInfinity}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_DOUBLE_EQ(ReadNumber(c.input), c.expected);
    }
}

TEST(ReadNumber, NumbersBeyondTheRangeOfDoubleAreInfiniteOrZero) {
    const struct {
        std::string input;
        double expected;
    } cases[] = {
        {"1e400", kInfinity}, {"-1e400", -kInfinity}, {"0.5e400", kInfinity},
        {"1e-400", 0},        {"-1e-400", 0},         {"1" + std::string(400, '0'), kInfinity},
        {"0e999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        // Under == -0.0 equals 0, so "-1e-400" passes with either sign of zero.
        EXPECT_EQ(ReadNumber(c.input), c.expected);
    }
}

TEST(ReadNumber, HexIsRefusedByConversionsOnlyBeyondSixtyFourBits) {
    // A file position may be wider than 32 bits; nothing is wider than 64.
    EXPECT_EQ(RoundToInt64(ReadNumber("&H123456789")), 0x123456789);
    // Leading zeros do not count towards the width; the next two inputs have 17 and 18 significant
    // digits, where 64 bits hold 16.
    EXPECT_EQ(RoundToInt64(ReadNumber("&H0000000000000000123456789")), 0x123456789);
    EXPECT_FALSE(RoundToInt64(ReadNumber("&H10000000000000000")).has_value());
    EXPECT_FALSE(RoundToInt64(ReadNumber("&H123456789ABCDEF012")).has_value());
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    const struct {
        double input;
        double expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {12.6, 13}, {0.49, 0}, {-0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_DOUBLE_EQ(RoundHalfEven(c.input), c.expected);
    }
}

TEST(Rounding, CheckedConversionsReportValuesOutOfRange) {
    EXPECT_EQ(RoundToInt16(32767.4), 32767);
    // The range applies to the rounded value: 32767.4 becomes 32767 and fits, while the tie
    // 32767.5 goes to the even 32768, one too many for 16 bits.
    EXPECT_EQ(RoundToInt16(32767.5), std::nullopt);
    EXPECT_EQ(RoundToInt16(-32768), -32768);
    EXPECT_EQ(RoundToInt16(-32769), std::nullopt);
    EXPECT_EQ(RoundToInt64(5e9), 5000000000);
    EXPECT_EQ(RoundToInt64(1e19), std::nullopt);
}

}  // namespace
}  // namespace zentrask::core
