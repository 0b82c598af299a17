// INI reads and writes on real files, as the replacement menu relies on them.
#include "platform/ini_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zentrask::platform {
namespace {

using namespace std::string_literals;
using testing::ReadFileBytes;
using testing::TempDir;

// Checks reading, writing and removing keys of INI files by comparing exact results, mostly exact
// file bytes. One sample with awkward lines feeds the read tests, while the write tests each start
// from a small file and compare it in full afterwards. Reads of single values are cut to a buffer
// size given by the caller, whereas the section read returns whole values and can report errors.
constexpr size_t kBuffer = 1000;

// Mixes both line endings, a header with blanks and lower case, a repeated key, a repeated section
// and a last line without an end. Replacements therefore has two parts, which reads treat as one
// section.
const std::string kSample =
    "; Replacements=not a key\r\n"
    "Loose=before any section\r\n"
    "[Other]\r\n"
    "Shared=other value\r\n"
    "\r\n"
    "  [ replacements ]  \r\n"
    "Apple-To-PC = %0D==>%0D%0A \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "NoEquals line\r\n"
    "=no name\r\n"
    "\tTabbed\t=\tv\t\n"
    "apple-to-pc=second line of the same key\r\n"
    "[Replacements]\n"
    "Late=in a second header";

TEST(ReadProfileString, ValuesAndDefaults) {
    TempDir dir;
    const std::string path = dir.WriteFile("r.ini", kSample);
    // A key with nothing after the equals sign gives an empty value, not the default. A line
    // without an equals sign is no key, and a key before the first header belongs to no section.
    // Quotes come off only as a pair, so Half keeps its single one.
    const struct {
        std::string_view section;
        std::string_view key;
        std::string value;
    } cases[] = {
        {"Replacements", "apple-to-pc", "%0D==>%0D%0A"},
        {"REPLACEMENTS", "Quoted", "  spaced  "},
        {"Replacements", "Half", "\"open"},
        {"Replacements", "Empty", ""},
        {"Replacements", "Tabbed", "v"},
        {"Replacements", "Late", "in a second header"},
        {"Replacements", "Shared", "default"},
        {"Replacements", "Loose", "default"},
        {"Replacements", "NoEquals line", "default"},
        {"other", "SHARED", "other value"},
        {"Missing", "Shared", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "|" + std::string(c.key));
        // apple-to-pc occurs twice in the sample, and the first line wins.
        EXPECT_EQ(ReadProfileString(c.section, c.key, "default", kBuffer, path), c.value);
    }
    EXPECT_EQ(ReadProfileString("Replacements", "x", "default", kBuffer, dir.Join("missing")),
              "default");
}

TEST(ReadProfileString, KeyListInFileOrder) {
    TempDir dir;
    const std::string path = dir.WriteFile("r.ini", kSample);
    // Each name is closed by a NUL and keeps its spelling in the file. The repeated key is listed
    // once, and the line with an empty name is left out. The s suffix keeps the NULs in the
    // expected string.
    EXPECT_EQ(ReadProfileString("replacements", std::nullopt, "", kBuffer, path),
              "Apple-To-PC\0Quoted\0Half\0Empty\0Tabbed\0Late\0"s);
    EXPECT_EQ(ReadProfileString("Missing", std::nullopt, "", kBuffer, path), "");
    EXPECT_EQ(ReadProfileString("Replacements", std::nullopt, "", kBuffer, dir.Join("missing")),
              "");
}

TEST(ReadProfileString, CutToTheBuffer) {
    TempDir dir;
    // 99 names of 9 characters, each with its NUL, and one of 8 make 999, which fits with the
    // closing second NUL; a last name one character longer does not.
    std::string fitting = "[S]\r\n";
    std::string list;
    // The names run from key100000 to key100098, so with their NULs they take 99 * 10 = 990
    // characters.
    for (int i = 0; i < 99; ++i) {
        const std::string name = "key" + std::to_string(100000 + i);
        fitting += name + "=v\r\n";
        list += name + '\0';
    }
    const std::string path = dir.WriteFile("fit.ini", fitting + "x1234567=v\r\n");
    // The last name brings it to 990 + 8 + 1 = 999, and the closing NUL fills the buffer of 1000
    // exactly.
    EXPECT_EQ(ReadProfileString("S", std::nullopt, "", kBuffer, path), list + "x1234567\0"s);
    const std::string over = dir.WriteFile("over.ini", fitting + "x12345678=v\r\n");
    // One more character would need 1001 places. The list is cut to 998 characters, 990 + 8,
    // leaving two places for the NULs that end it, so the last name loses its final 8.
    const std::string cut = ReadProfileString("S", std::nullopt, "", kBuffer, over);
    EXPECT_EQ(cut, list + "x1234567");
    EXPECT_EQ(cut.size(), 998u);

    const std::string longValue = dir.WriteFile("v.ini", "[S]\r\nk=" + std::string(1500, 'a'));
    // A single value needs only one closing NUL, so 999 of the 1500 characters remain. The default
    // is cut in the same way below.
    EXPECT_EQ(ReadProfileString("S", "k", "", kBuffer, longValue), std::string(999, 'a'));
    EXPECT_EQ(ReadProfileString("S", "none", std::string(1200, 'd'), kBuffer, longValue),
              std::string(999, 'd'));
}

TEST(ReadProfileSection, EveryKeyWithItsWholeValueInFileOrder) {
    TempDir dir;
    // The sample's last line has no end, so one is added before the new key, which then falls into
    // the second Replacements part. Its 5000 characters show that the buffer limit does not apply
    // here.
    const std::string path = dir.WriteFile("r.ini", kSample + "\r\nLong=" + std::string(5000, 'v'));
    const Result<std::vector<ProfileEntry>> entries = ReadProfileSection("REPLACEMENTS", path);
    ASSERT_TRUE(entries.ok()) << entries.error().message;
    EXPECT_EQ(*entries, (std::vector<ProfileEntry>{{"Apple-To-PC", "%0D==>%0D%0A"},
                                                   {"Quoted", "  spaced  "},
                                                   {"Half", "\"open"},
                                                   {"Empty", ""},
                                                   {"Tabbed", "v"},
                                                   {"Late", "in a second header"},
                                                   {"Long", std::string(5000, 'v')}}));
    // A missing file is a success with no entries, so callers cannot tell it from an empty
    // section.
    EXPECT_TRUE(ReadProfileSection("Replacements", dir.Join("missing")).value().empty());

    // A stop asked for while a long section is read ends the read.
    std::string many = "[S]\n";
    for (int i = 0; i < 20000; ++i)
        many += "k" + std::to_string(i) + "=v\n";
    const std::string big = dir.WriteFile("big.ini", many);
    int polls = 0;
    // The callback asks to stop at its second call, so the section must be long enough to be
    // polled twice. What was read until then is not returned; the result is ECANCELED.
    const auto stopped = ReadProfileSection("S", big, [&] { return ++polls == 2; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().code, ECANCELED);
    // A callback that never asks to stop must not lose entries.
    EXPECT_EQ(ReadProfileSection("S", big, [] { return false; }).value().size(), 20000u);
}

// What the writer relies on to know which values come back as written.
TEST(ProfileValueAsRead, TellsWhatAReadGivesBack) {
    TempDir dir;
    for (const std::string value : {"plain", " \tblanks\t ", "\"quoted\"", " \"spaced quotes\"\t",
                                    "\"half", "\"", "\"\"", "in\"side\"", ""}) {
        SCOPED_TRACE(value);
        // The value is put into the file directly, without the writer, so it reaches the reader
        // exactly as listed. The expectation is the reader's own answer, which keeps the two
        // functions in step.
        const std::string path = dir.WriteFile("v.ini", "[S]\nk=" + value + "\n");
        EXPECT_EQ(ProfileValueAsRead(value), ReadProfileString("S", "k", "", kBuffer, path));
    }
}

// A UTF-8 byte order mark was read as part of the first line: the section was not found and a
// write appended a second one.
TEST(ProfileFiles, AUtf8ByteOrderMarkIsSkippedAndKept) {
    TempDir dir;
    const std::string path = dir.WriteFile("m.ini", "\xEF\xBB\xBF[R]\r\nA=a\r\n");
    EXPECT_EQ(ReadProfileString("R", "A", "none", kBuffer, path), "a");
    EXPECT_EQ(ReadProfileString("R", std::nullopt, "", kBuffer, path), "A\0"s);
    EXPECT_EQ(ReadProfileSection("R", path).value(), (std::vector<ProfileEntry>{{"A", "a"}}));
    ASSERT_TRUE(WriteProfileString("R", "B", "b", path).ok());
    // The mark stays once at the very start, and the new key joins the existing section.
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF[R]\r\nA=a\r\nB=b\r\n");
}

// A UTF-16 file read as empty, and the writer appended ASCII lines to it.
TEST(ProfileFiles, FilesThatAreNotAsciiTextAreNeitherReadNorWritten) {
    // Lengths are given because the contents hold NULs. The UTF-32 mark FF FE 00 00 begins with
    // the UTF-16 mark FF FE, so the longer one has to be tested first for the right reason to be
    // reported. Without a mark, the NULs give the file away.
    const struct {
        std::string_view name;
        std::string content;
        std::string_view reason;
    } cases[] = {
        {"UTF-16 LE", std::string("\xFF\xFE[\0R\0]\0\n\0A\0=\0a\0\n\0", 18), "UTF-16"},
        {"UTF-16 BE", std::string("\xFE\xFF\0[\0R\0]\0\n\0A\0=\0a\0\n", 18), "UTF-16"},
        {"UTF-32 LE", std::string("\xFF\xFE\0\0[\0\0\0R\0\0\0]\0\0\0", 16), "UTF-32"},
        {"UTF-16 without mark", std::string("[\0R\0]\0\n\0A\0=\0a\0\n\0", 16), "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.WriteFile("u.ini", c.content);
        const auto read = ReadProfileSection("R", path);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, Error::Kind::kNotAsciiText);
        EXPECT_THAT(read.error().message, ::testing::HasSubstr(c.reason));
        // This read has no way to report an error, so it falls back to the default as if the key
        // were missing.
        EXPECT_EQ(ReadProfileString("R", "A", "none", kBuffer, path), "none");
        const Result<void> written = WriteProfileString("R", "B", "b", path);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().kind, Error::Kind::kNotAsciiText);
        // A refused write must leave the bytes as they were, since added ASCII lines would spoil
        // such a file.
        EXPECT_EQ(ReadFileBytes(path), c.content);
    }
}

TEST(WriteProfileString, CreatesOrReplacesKeepingEveryOtherLine) {
    // A replaced line keeps its own ending and the blanks around the equals sign, but takes the
    // caller's spelling of the key: "A = old  " becomes "a = new". Added lines end in CR LF
    // whatever the file uses. A new key goes before the blank lines that close its section, and
    // into the first part if the section is repeated, while an existing key is changed where it
    // stands.
    const struct {
        std::string_view name;
        std::string before;  ///< empty: no file
        std::string_view section;
        std::string_view key;
        std::string_view value;
        std::string after;
    } cases[] = {
        {"new file", "", "Replacements", "Apple-To-PC", "%0D==>%0D%0A",
         "[Replacements]\r\nApple-To-PC=%0D==>%0D%0A\r\n"},
        {"value replaced in its line", "; c\n[R]\nA = old  \nB=b\n", "r", "a", "new",
         "; c\n[R]\na = new\nB=b\n"},
        {"new key after the section's last line", "[R]\r\nA=a\r\n\r\n[T]\r\nX=x\r\n", "R",
         "Previous", "p", "[R]\r\nA=a\r\nPrevious=p\r\n\r\n[T]\r\nX=x\r\n"},
        {"section without line end", "[R]", "R", "k", "v", "[R]\r\nk=v\r\n"},
        {"new section after a last line without end", "[T]\nX=x", "R", "k", "v",
         "[T]\nX=x\r\n[R]\r\nk=v\r\n"},
        {"first of a repeated section", "[R]\nA=a\n[T]\n[R]\nB=b\n", "R", "C", "c",
         "[R]\nA=a\nC=c\r\n[T]\n[R]\nB=b\n"},
        {"key in the repeated part", "[R]\nA=a\n[T]\n[R]\nB=b\n", "R", "b", "2",
         "[R]\nA=a\n[T]\n[R]\nb=2\n"},
        {"comment and other section untouched", ";A=x\n[T]\nA=t\n[R]\n", "R", "A", "r",
         ";A=x\n[T]\nA=t\n[R]\nA=r\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Join("z.ini");
        if (!c.before.empty())
            dir.WriteFile("z.ini", c.before);
        const Result<void> written = WriteProfileString(c.section, c.key, c.value, path);
        ASSERT_TRUE(written.ok()) << written.error().message;
        EXPECT_EQ(ReadFileBytes(path), c.after);
        EXPECT_EQ(ReadProfileString(c.section, c.key, "missing", kBuffer, path), c.value);
        // Exactly one entry in the folder means that no temporary file was left beside the result.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(WriteProfileString, FailuresLeaveTheFileAlone) {
    TempDir dir;
    const std::string path = dir.WriteFile("z.ini", "[R]\r\nA=a\r\n");
    using namespace std::string_literals;
    struct Case {
        std::string section, key, value;
    };
    // Each of these would not read back as written. A line break in the value would plant a second
    // key, "A=B" would split into key A with value "B=x", and a key starting with a bracket or
    // semicolon, even after blanks, would look like a header or a comment.
    for (const Case& c :
         {Case{"R", "A", "x\r\nB=planted"}, Case{"R", "A=B", "x"}, Case{"R", "", "x"},
          Case{"R", " [S]", "x"}, Case{"R", "\t;A", "x"}, Case{"R", "A", "x\0y"s},
          Case{"R", "A\0B"s, "x"}, Case{"R\0S"s, "A", "x"}}) {
        SCOPED_TRACE("[" + c.section + "] " + c.key + "=" + c.value);
        const Result<void> written = WriteProfileString(c.section, c.key, c.value, path);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, EINVAL);
    }
    EXPECT_EQ(ReadFileBytes(path), "[R]\r\nA=a\r\n");
    const Error missingFolder = WriteProfileString("R", "A", "x", dir.Join("no/z.ini")).error();
    EXPECT_EQ(missingFolder.code, ENOENT);
    EXPECT_EQ(missingFolder.message, std::strerror(ENOENT));
    // A failed write must not create the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(dir.Join("no")));
}

TEST(RemoveProfileKey, TakesEveryLineOfTheKeyInItsSectionOnly) {
    TempDir dir;
    // [A] and [a] are the same section, so both the k and the indented K go, while the K under [B]
    // stays. The remaining lines keep their mixed endings, and the last one still has none.
    const std::string before =
        "\xEF\xBB\xBF[A]\r\nk=1\r\nother=2\n[B]\r\nK=3\r\n[a]\r\n K =4\r\nlast=5";
    const std::string path = dir.WriteFile("t.ini", before);
    ASSERT_TRUE(RemoveProfileKey("a", "K", path).ok());
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF[A]\r\nother=2\n[B]\r\nK=3\r\n[a]\r\nlast=5");
    // Nothing to remove: the file is not written, and a missing one is not created.
    ASSERT_TRUE(RemoveProfileKey("A", "k", path).ok());
    ASSERT_TRUE(RemoveProfileKey("A", "k", dir.Join("none.ini")).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.Join("none.ini")));
    // A key of blanks alone is empty once trimmed, so it is refused and not treated as a key that
    // is absent.
    EXPECT_EQ(RemoveProfileKey("A", " ", path).error().code, EINVAL);
}

}  // namespace
}  // namespace zentrask::platform
