// Tests of the replacement file's entries and the Replacements menu built from them.
#include "replsets/replacement_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "platform/ini_profile.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace zentrask::replsets {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = testing::ScriptedDialogs::Call::Kind;

// Given as the read limit, so that a long value is compared whole and not cut.
constexpr size_t kWhole = std::numeric_limits<size_t>::max();

class ReplacementStoreTest : public ::testing::Test {
  protected:
    /// Makes path (relative to the folder) the replacement file, written with the given
    /// contents unless they are absent.
    void UseFile(std::string_view relative, std::optional<std::string_view> contents) {
        // With absent contents only the path is set and no file is made. The folder lasts for the
        // whole test, so a file written by an earlier case is still there.
        state.iniPath = contents ? dir.WriteFile(relative, *contents) : dir.Join(relative);
    }

    [[nodiscard]] std::string Value(std::string_view key) const {
        // The default text tells a key that is not in the file from one with an empty value.
        return platform::ReadProfileString(kSection, key, "<missing>", kWhole, state.iniPath);
    }

    testing::TempDir dir;
    core::AppState state;
    testing::ScriptedDialogs dialogs;
    // Members are initialised in the order they are declared, so this stays below the state and
    // the dialogs it is built from.
    StoreContext context{state, dialogs};
};

std::vector<std::string> Captions(const ReplacementMenu& menu) {
    std::vector<std::string> captions;
    for (const MenuItem& item : menu.items)
        captions.push_back(item.caption);
    return captions;
}

// These captions appear only when the file is not a default one; the default file's menu ends at
// New.
const std::vector<std::string> kRunAllCaptions = {"Replace &All of the Above",
                                                  "Find &All of the Above"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ReplacementStoreTest, FileWithoutEntriesGetsTheDefaultEntry) {
    const struct {
        std::string_view name;
        std::string_view file;
        std::optional<std::string_view> contents;
        bool runAll;
    } cases[] = {
        {"missing default file", "zentrask.ini", std::nullopt, false},
        {"empty default file", "zentrask.ini", "", false},
        {"missing other file", "other.ini", std::nullopt, true},
        {"empty section", "other.ini", "[Replacements]\r\n", true},
        {"other section only", "other.ini", "[Colours]\r\nred=1\r\n", true},
    };
    // The order of the cases counts. "missing other file" has to come before the cases that write
    // other.ini, and the [Colours] case has to be last, because the check after the loop reads the
    // file that state.iniPath still names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseFile(c.file, c.contents);
        const ReplacementMenu menu = LoadReplacements(context, false);

        const std::vector<std::string> base = {"Apple-To-PC", "-", "&New"};
        EXPECT_EQ(Captions(menu), c.runAll ? Concat(base, kRunAllCaptions) : base);
        EXPECT_EQ(menu.entryCount, 1);
        EXPECT_EQ(menu.items[0].tag, "%0D==>%0D%0A");
        EXPECT_EQ(Value("Apple-To-PC"), "%0D==>%0D%0A");
        // The menu and the profile reader could agree on a wrong spelling, so the line is also
        // looked for in the raw bytes.
        EXPECT_THAT(testing::ReadFileBytes(state.iniPath), HasSubstr("Apple-To-PC=%0D==>%0D%0A"));
    }
    // Adding the default entry must leave the other sections of the file as they were.
    EXPECT_EQ(platform::ReadProfileString("Colours", "red", "", 100, state.iniPath), "1");
}

// Mid has no value but is still listed and counted, so entryCount is 3 of the 7 items. The order
// is that of the file, not of the alphabet.
TEST_F(ReplacementStoreTest, MenuListsEntriesInFileOrder) {
    UseFile("set.ini", "[Replacements]\r\nZeta=a==>b\r\nalpha=%0A==>%0D%0A\r\nMid=\r\n");
    const ReplacementMenu menu = LoadReplacements(context, false);

    EXPECT_THAT(menu.items,
                ElementsAre(MenuItem{"Zeta", "a==>b"}, MenuItem{"alpha", "%0A==>%0D%0A"},
                            MenuItem{"Mid", ""}, MenuItem{"-", ""}, MenuItem{"&New", ""},
                            MenuItem{"Replace &All of the Above", "DoAllReps"},
                            MenuItem{"Find &All of the Above", "DoAllFinds"}));
    EXPECT_EQ(menu.entryCount, 3);
    EXPECT_TRUE(dialogs.calls().empty());

    // The second argument asks for the count message; the load above passed false and had to stay
    // silent.
    static_cast<void>(LoadReplacements(context, true));
    EXPECT_THAT(dialogs.messages(),
                ElementsAre("3 replacements loaded from " + state.iniPath + "."));
    EXPECT_EQ(dialogs.calls()[0].title, "");
}

// The default name may stand anywhere in the path, but its letter case has to match:
// "my-zentrask.ini.bak" counts and "Zentrask.ini" does not.
TEST_F(ReplacementStoreTest, OnlyPathsHoldingTheExactDefaultNameStoreRuns) {
    const struct {
        std::string_view file;
        bool isDefault;
    } cases[] = {
        {"zentrask.ini", true},
        {"my-zentrask.ini.bak", true},
        {"ZENTRASK.INI", false},
        {"Zentrask.ini", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        UseFile(c.file, "[Replacements]\r\nOne=x==>y\r\n");
        const ReplacementMenu menu = LoadReplacements(context, false);
        // One entry, the separator and New make 3; a file that is not a default one adds the two
        // run-all items.
        EXPECT_EQ(menu.items.size(), c.isDefault ? 3u : 5u);

        const std::string before = testing::ReadFileBytes(state.iniPath);
        std::string current = "user0";
        // An empty name is how a run stores its texts. For a file that is not a default one this
        // must do nothing and say nothing: no menu comes back, and the current name and the file's
        // bytes stay.
        const auto stored = SaveReplacement(context, "", {"%0D", "%0A"}, current);
        EXPECT_EQ(stored.has_value(), c.isDefault);
        if (c.isDefault) {
            EXPECT_EQ(current, "Previous");
            EXPECT_EQ(Value("Previous"), "%0D==>%0A");
            EXPECT_EQ(Captions(*stored),
                      (std::vector<std::string>{"One", "Previous", "-", "&New"}));
        } else {
            EXPECT_EQ(current, "user0");
            EXPECT_EQ(testing::ReadFileBytes(state.iniPath), before);
        }
        EXPECT_TRUE(dialogs.calls().empty());
    }
}

// Loading raises lastUserNumber to the highest number found and never lowers it: with User-3 in
// the file, 9 stays 9. "User- 1 2" counts as 12, while 40000 does not fit in 16 bits and is passed
// over, which leaves 5.
TEST_F(ReplacementStoreTest, UserNumbersOnlyGrow) {
    const struct {
        std::string_view name;
        std::string_view keys;
        int16_t before;
        int16_t after;
    } cases[] = {
        {"mixed case and no number", "User-3=a\r\nuser-7=b\r\nUSER-x=c\r\n", 0, 7},
        {"never lowered", "User-3=a\r\n", 9, 9},
        {"spaces ignored, halves to even", "User- 1 2=a\r\nUser-2.5=b\r\n", 0, 12},
        {"outside 16 bits ignored", "User-40000=a\r\nUser-5=b\r\nUser-99999999999=c\r\n", 0, 5},
        {"prefix must be whole", "User3=a\r\nUse-9=b\r\nXUSER-8=c\r\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseFile("numbers.ini", "[Replacements]\r\n" + std::string(c.keys));
        // The state is shared by the cases, so each has to set its own starting number before the
        // load.
        state.lastUserNumber = c.before;
        static_cast<void>(LoadReplacements(context, false));
        EXPECT_EQ(state.lastUserNumber, c.after);
    }
}

TEST_F(ReplacementStoreTest, NewAfterARunProposesTheNextUserNumber) {
    UseFile("zentrask.ini", "[Replacements]\r\nUser-3=a\r\nuser-7=b\r\nUSER-x=c\r\n");
    std::string current = "user0";
    // Nothing has loaded the file yet. This save does it as it builds its menu, which raises the
    // last number from 0 to 7, and so the prompt below proposes User-8.
    ASSERT_TRUE(SaveReplacement(context, "", {"%0D", "%0A"}, current));
    ASSERT_EQ(current, "Previous");

    dialogs.QueueInput("User-8");
    const auto menu = SaveReplacement(context, current, {"%0D", "%0A"}, current);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].defaultText, "User-8");
    ASSERT_TRUE(menu);
    EXPECT_EQ(current, "User-8");
    EXPECT_EQ(state.lastUserNumber, 8);
    // User-3, user-7, USER-x and Previous take the places 0 to 3, and the new name goes after
    // them.
    EXPECT_EQ(menu->items[4], (MenuItem{"User-8", "%0D==>%0A"}));
}

// 32767 is the largest 16-bit number. The proposal has to be worked out in a wider type, or one
// more would wrap to -32768. The empty answer cancels, so nothing is stored under the new name.
TEST_F(ReplacementStoreTest, ProposalAfterTheLastSixteenBitNumberDoesNotWrap) {
    UseFile("zentrask.ini", "[Replacements]\r\nUser-32767=a\r\n");
    static_cast<void>(LoadReplacements(context, false));
    std::string current = "Previous";
    dialogs.QueueInput("");
    EXPECT_FALSE(SaveReplacement(context, current, {"a", "b"}, current));
    EXPECT_EQ(dialogs.calls().at(0).defaultText, "User-32768");
}

// Inner spaces come back from the file as they are, so they are written as typed: written as
// "%20" they would make the recalled find text match case.
TEST_F(ReplacementStoreTest, StoredEntryKeepsInnerSpacesAndWritesNameEqualsAsDashes) {
    UseFile("zentrask.ini", "[Replacements]\r\nOld=1==>2\r\n");
    std::string current = "user0";
    // The key would end at its first equals sign, so "a=b=c" is stored as "a-b-c", and the current
    // name must be the stored spelling, not the typed one.
    dialogs.QueueInput("a=b=c");
    const auto menu = SaveReplacement(context, current, {"x y", "p  q"}, current);

    ASSERT_EQ(dialogs.calls().size(), 1u);
    const auto& ask = dialogs.calls()[0];
    EXPECT_EQ(ask.kind, Kind::kInput);
    EXPECT_EQ(ask.text, "Name for \r\n\r\nx y==>p  q\r\n\r\n?");
    EXPECT_EQ(ask.title, "");
    // Here the current name itself is proposed; after a "Previous" it would be the next user
    // number.
    EXPECT_EQ(ask.defaultText, "user0");

    ASSERT_TRUE(menu);
    EXPECT_EQ(current, "a-b-c");
    EXPECT_THAT(testing::ReadFileBytes(state.iniPath), HasSubstr("a-b-c=x y==>p  q\r\n"));
    EXPECT_EQ(menu->items[1], (MenuItem{"a-b-c", "x y==>p  q"}));
}

// Written raw, the break would end the line and "b=c" would be read as an entry of its own. The
// equals sign in the value needs no code, since the key has already ended at the first one.
TEST_F(ReplacementStoreTest, LineBreaksInTheBoxesStayInsideTheirEntry) {
    UseFile("zentrask.ini", "[Replacements]\r\nOne=1==>2\r\n");
    std::string current;
    const auto menu = SaveReplacement(context, "", {"a\r\nb=c", "\n"}, current);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"One", "Previous", "-", "&New"}));
    EXPECT_EQ(menu->items[1].tag, "a%0D%0Ab=c==>%0A");
}

// Blanks at the ends of a value are lost when the file is read: a TAB there must come back.
TEST_F(ReplacementStoreTest, TabsAtTheEndsOfAnEntryComeBack) {
    struct Case {
        FindReplaceTexts boxes;
        std::string tag;
    };
    // Only the ends of the whole value are at risk. In {"\ta", "b\t\t"} the leading TAB and both
    // trailing ones become %09, while the TABs in "a\t==>\tb" stand beside the arrow, inside the
    // value, and stay as they are.
    for (const Case& c : {Case{{"\ta", "b\t\t"}, "%09a==>b%09%09"}, Case{{"a\tb", "c"}, "a\tb==>c"},
                          Case{{"a\t", "\tb"}, "a\t==>\tb"}, Case{{"\t", ""}, "%09==>"}}) {
        SCOPED_TRACE(c.tag);
        UseFile("zentrask.ini", "[Replacements]\r\nOne=1==>2\r\n");
        std::string current;
        const auto menu = SaveReplacement(context, "", c.boxes, current);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->items.at(1), (MenuItem{"Previous", c.tag}));
    }
}

// A key line beginning with "[" reads back as a section ("[Other]" and every entry after it
// left the menu), one beginning with ";" as a comment, and blanks at a key's ends are lost.
TEST_F(ReplacementStoreTest, NamesTheFileWouldNotGiveBackAreRefusedWithAMessage) {
    UseFile("zentrask.ini", "[Replacements]\r\nOne=1==>2\r\n");
    const std::string before = testing::ReadFileBytes(state.iniPath);
    // The length is given for the NUL name because a string made from the literal alone would stop
    // before the NUL.
    const struct {
        std::string name;
        std::string_view reason;
    } cases[] = {
        {"[Other]", "may not begin with \"[\" or \";\""},
        {";note", "may not begin with \"[\" or \";\""},
        {" lead", "may not begin or end with a space or a TAB"},
        {"trail\t", "may not begin or end with a space or a TAB"},
        {"two\nlines", "may not hold a line break or a NUL"},
        {std::string("nul\0", 4), "may not hold a line break or a NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh dialogs for each case, in place of the fixture's, so that the count of one message
        // belongs to this name alone.
        testing::ScriptedDialogs dialogs;
        std::string current = "One";
        dialogs.QueueInput(c.name);
        EXPECT_FALSE(SaveReplacement({state, dialogs}, current, {"a", "b"}, current));
        EXPECT_EQ(current, "One");
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_THAT(dialogs.messages()[0],
                    HasSubstr("The entry " + c.name + " was not stored in " + state.iniPath));
        EXPECT_THAT(dialogs.messages()[0], HasSubstr(c.reason));
    }
    // Compared once after all the refusals: not one of them may have touched the file.
    EXPECT_EQ(testing::ReadFileBytes(state.iniPath), before);

    // Names the file gives back are stored as they are, "[" and ";" inside included.
    for (const std::string name : {"a [b]", "x;y", "\"quoted\"", "User-9 (copy)"}) {
        SCOPED_TRACE(name);
        std::string current = "One";
        dialogs.QueueInput(name);
        const auto menu = SaveReplacement(context, current, {"a", "b"}, current);
        ASSERT_TRUE(menu);
        EXPECT_EQ(current, name);
        // A name new to the file is appended, so it is the last entry however many the loop has
        // already added.
        EXPECT_EQ(menu->items.at(static_cast<size_t>(menu->entryCount - 1)),
                  (MenuItem{name, "a==>b"}));
    }
}

// A UTF-16 file reads as holding no entries; the default entry was then appended in ASCII,
// leaving a file in two encodings.
TEST_F(ReplacementStoreTest, AFileThatIsNotAsciiTextIsToldAndNeverWritten) {
    // Two mark bytes and ten characters of two bytes each make 22. The length has to be given, as
    // the text is full of NULs.
    const std::string utf16("\xFF\xFE[\0R\0]\0\r\0\n\0A\0=\0x\0\r\0\n\0", 22);
    UseFile("zentrask.ini", utf16);
    const ReplacementMenu menu = LoadReplacements(context, false);
    // A file without entries would get Apple-To-PC here; this one must stay empty, because adding
    // the entry would mean writing to it.
    EXPECT_EQ(menu.entryCount, 0);
    EXPECT_EQ(Captions(menu), (std::vector<std::string>{"-", "&New"}));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_THAT(dialogs.messages()[0], HasSubstr("The replacements of " + state.iniPath +
                                                 " cannot be used: the file is UTF-16 text"));

    // A run's "Previous" stays silent; an entry the user names is told.
    std::string current = "user0";
    // The message count stays at the 1 from the load, although nothing was stored. The missing
    // menu is the only sign of it.
    EXPECT_FALSE(SaveReplacement(context, "", {"a", "b"}, current));
    EXPECT_EQ(dialogs.messages().size(), 1u);
    dialogs.QueueInput("Mine");
    EXPECT_FALSE(SaveReplacement(context, current, {"a", "b"}, current));
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_THAT(dialogs.messages()[1], HasSubstr("The entry Mine was not stored"));
    EXPECT_THAT(dialogs.messages()[1], HasSubstr("UTF-16"));
    EXPECT_EQ(testing::ReadFileBytes(state.iniPath), utf16);
}

// The mark was taken for part of the first line, so the section was not found: no entries,
// and a save appended a second "[Replacements]".
TEST_F(ReplacementStoreTest, AUtf8ByteOrderMarkIsSkippedOnReadingAndKeptOnWriting) {
    UseFile("zentrask.ini", "\xEF\xBB\xBF[Replacements]\r\nOne=a==>b\r\n");
    EXPECT_EQ(Captions(LoadReplacements(context, false)),
              (std::vector<std::string>{"One", "-", "&New"}));
    std::string current;
    const auto menu = SaveReplacement(context, "", {"c", "d"}, current);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"One", "Previous", "-", "&New"}));
    // The whole file is compared, which shows that the mark is still there once, that no second
    // section was added and that the new entry follows the old one.
    EXPECT_EQ(testing::ReadFileBytes(state.iniPath),
              "\xEF\xBB\xBF[Replacements]\r\nOne=a==>b\r\nPrevious=c==>d\r\n");
}

// The entry keeps its place between First and Last. An empty replace text still gets its arrow, so
// the value is "new==>".
TEST_F(ReplacementStoreTest, StoringAnExistingNameReplacesItsValueInPlace) {
    UseFile("zentrask.ini", "[Replacements]\r\nFirst=1\r\nKeep=k\r\nLast=2\r\n");
    std::string current = "Keep";
    dialogs.QueueInput("Keep");
    const auto menu = SaveReplacement(context, current, {"new", ""}, current);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"First", "Keep", "Last", "-", "&New"}));
    EXPECT_EQ(menu->items[1].tag, "new==>");
}

// An empty answer to the prompt counts as Cancel: no menu, the same current name and an untouched
// file.
TEST_F(ReplacementStoreTest, CancelledNamingPromptStoresNothing) {
    UseFile("zentrask.ini", "[Replacements]\r\nOne=1==>2\r\n");
    const std::string before = testing::ReadFileBytes(state.iniPath);
    std::string current = "One";
    dialogs.QueueInput("");
    EXPECT_FALSE(SaveReplacement(context, current, {"a", "b"}, current));
    EXPECT_EQ(current, "One");
    EXPECT_EQ(testing::ReadFileBytes(state.iniPath), before);
}

// Values over 999 characters and key lists over 1000 were once cut to a read buffer: an entry
// of 999 "a"s, "Z", "==>", "b" ran as a find of the "a"s with an empty replace.
TEST_F(ReplacementStoreTest, LongValuesAndManyLongNamesLoadWhole) {
    // 1004 characters in all, so a read cut at 999 would lose the Z, the arrow and the replace
    // text.
    const std::string longEntry = std::string(999, 'a') + "Z==>b";
    std::string file = "[Replacements]\r\nLong=" + longEntry + "\r\n";
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        // The 60 names have 61 or 62 characters each, about 3700 together, well past a key list of
        // 1000.
        names.push_back(std::to_string(i) + std::string(60, 'n'));
        file += names.back() + "=" + std::to_string(i) + "==>x\r\n";
    }
    UseFile("long.ini", file);
    const ReplacementMenu menu = LoadReplacements(context, false);

    ASSERT_EQ(menu.entryCount, 61);
    EXPECT_EQ(menu.items[0].tag, longEntry);
    EXPECT_EQ(SplitEntry(menu.items[0].tag), (FindReplaceTexts{std::string(999, 'a') + "Z", "b"}));
    for (size_t i = 0; i < names.size(); ++i) {
        // Shifted by one because the long entry is item 0; the separator then comes at 61.
        EXPECT_EQ(menu.items[i + 1], (MenuItem{names[i], std::to_string(i) + "==>x"}));
    }
    EXPECT_EQ(menu.items[61].caption, "-");
}

TEST_F(ReplacementStoreTest, UnwritableFileStillListsTheDefaultNameWithoutValue) {
    // A plain file stands where the path needs a folder, so the write fails for any user, root
    // included, which a test by permissions would not ensure.
    dir.WriteFile("plain", "not a folder");
    UseFile("plain/other.ini", std::nullopt);
    const ReplacementMenu menu = LoadReplacements(context, false);
    // The caption is listed although its value could not be stored. With an empty tag the item
    // acts like New when it is chosen.
    EXPECT_EQ(menu.items.at(0), (MenuItem{"Apple-To-PC", ""}));
}

// Cancelling the dialog and answering it with an empty name differ: a cancel loads the current
// file again with its message, while an empty name gives no menu and no message. A file that does
// not exist yet gets the default entry, hence its count of 1.
TEST_F(ReplacementStoreTest, OpeningAFileLoadsItWithTheCountMessage) {
    const std::string current = dir.WriteFile("zentrask.ini", "[Replacements]\r\nA=1\r\n");
    const std::string script = dir.WriteFile("script.ini", "[Replacements]\r\nB=2\r\nC=3\r\n");
    const struct {
        std::string_view name;
        std::optional<std::string> answer;  // nothing: the dialog is cancelled
        std::string loaded;
        std::vector<std::string> messages;
    } cases[] = {
        {"chosen file", script, script, {"2 replacements loaded from " + script + "."}},
        {"cancelled", std::nullopt, current, {"1 replacements loaded from " + current + "."}},
        {"new file",
         dir.Join("fresh.ini"),
         dir.Join("fresh.ini"),
         {"1 replacements loaded from " + dir.Join("fresh.ini") + "."}},
        {"empty answer", "", current, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScriptedDialogs dialogs;
        // Set back for each case, since choosing a file changes the path for good.
        state.iniPath = current;
        if (c.answer)
            dialogs.QueueFile(*c.answer);
        const auto menu = OpenReplacementsFile({state, dialogs});

        ASSERT_EQ(dialogs.calls().at(0).kind, Kind::kOpenFile);
        EXPECT_EQ(dialogs.calls()[0].text, current);
        EXPECT_EQ(dialogs.calls()[0].defaultText, "*.ini|*.ini");
        EXPECT_EQ(state.iniPath, c.loaded);
        EXPECT_EQ(dialogs.messages(), c.messages);
        // Only the empty answer has no message in the table, and it is also the one case without a
        // menu.
        EXPECT_EQ(menu.has_value(), !c.messages.empty());
    }
}

TEST_F(ReplacementStoreTest, EntriesAndWildcardMarksAreWrittenAsGiven) {
    state.iniPath = dir.Join("access.ini");
    EXPECT_TRUE(WriteEntry(state.iniPath, "b", "x"));
    EXPECT_TRUE(WriteEntry(state.iniPath, "a|b", "1=2"));
    // Writing "b" again replaces its value where it stands, so "b" is still listed before "a|b"
    // below.
    EXPECT_TRUE(WriteEntry(state.iniPath, "b", "x y z"));
    Result<std::vector<StoredEntry>> entries = ReadEntries(state.iniPath);
    ASSERT_TRUE(entries);
    EXPECT_THAT(*entries, ElementsAre(StoredEntry{"b", "x y z"}, StoredEntry{"a|b", "1=2"}));
    for (const std::string& refused : {std::string("two\nlines"), std::string("nul\0", 4)})
        EXPECT_EQ(WriteEntry(state.iniPath, refused, "x").error().code, EINVAL);

    EXPECT_TRUE(MarkWildcards(state.iniPath, "Wild", true));
    EXPECT_TRUE(MarkWildcards(state.iniPath, "Tame", true));
    // Taking a mark away must remove the name from the list, so that only the first one is left.
    // Names come back in lower case: "Wild" is read as "wild".
    EXPECT_TRUE(MarkWildcards(state.iniPath, "Tame", false));
    Result<std::vector<std::string>> names = ReadWildcardNames(state.iniPath);
    ASSERT_TRUE(names);
    EXPECT_THAT(*names, ElementsAre("wild"));
}

}  // namespace
}  // namespace zentrask::replsets
