// Stored entries come back as the pair that was stored: store, reload, recall, and compare the
// bytes a run finds and writes.
#include "replsets/entry_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/find_in_files.h"
#include "replsets/rep_menu.h"
#include "replsets/replacement_store.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace zentrask::replsets {

// Checks that a find and replace pair, once stored in the replacement file and recalled from the
// menu, still makes the same run. The fixture stores through SaveReplacement and recalls through
// DecideMenuAction; ExpectSameRun then compares the scan options built from the typed and the
// recalled texts, because the recalled spelling may differ while the bytes may not. Fixed cases
// pin the spelling, and seeded random pairs and names look for combinations the tables lack. Pairs
// are printed with gtest's escapes, so control characters show in a failure.
void PrintTo(const FindReplaceTexts& texts, std::ostream* os) {
    *os << ::testing::PrintToString(texts.find) << " ==> "
        << ::testing::PrintToString(texts.replace);
}

namespace {

class EntryRoundTrip : public ::testing::Test {
  protected:
    /// Stores boxes as a run does ("Previous" of the default file) and recalls the entry from
    /// the reloaded menu.
    FindReplaceTexts StoreAndRecall(const FindReplaceTexts& boxes, bool convertAngleCodes) {
        // Has to be set before the save, which takes the notation from the state in its context.
        state.convertAngleCodes = convertAngleCodes;
        std::string current;
        const auto menu = SaveReplacement(context, "", boxes, current);
        EXPECT_TRUE(menu);
        if (!menu)
            return {};
        // The file starts with no entries, so the one just stored is the last. The "x" stands for
        // a filled Find box.
        const MenuAction action = DecideMenuAction(*menu, menu->entryCount - 1, "x");
        EXPECT_EQ(action.name, "Previous");
        return action.texts;
    }

    testing::TempDir dir;
    core::AppState state;
    testing::ScriptedDialogs dialogs;
    StoreContext context{state, dialogs};
    // The file name matters: an unnamed save is stored as "Previous" only when the path holds
    // "zentrask.ini".
    void SetUp() override { state.iniPath = dir.WriteFile("zentrask.ini", "[Replacements]\r\n"); }
};

// What a run with Match Case on finds and writes, so that the bytes are compared exactly.
engine::ScanOptions RunOf(const FindReplaceTexts& texts, bool convertAngleCodes) {
    return engine::MakeScanOptions(texts.find, texts.replace, true, true, convertAngleCodes);
}

// Compares the converted bytes, not the box texts: "a==>b" comes back as "a=%3D>b", and both must
// find the same five characters.
void ExpectSameRun(const FindReplaceTexts& typed, const FindReplaceTexts& recalled,
                   bool convertAngleCodes) {
    const engine::ScanOptions before = RunOf(typed, convertAngleCodes);
    const engine::ScanOptions after = RunOf(recalled, convertAngleCodes);
    EXPECT_EQ(after.find, before.find) << "recalled find " << recalled.find;
    EXPECT_EQ(after.replace, before.replace) << "recalled replace " << recalled.replace;
}

// An entry is one line, cut at its first arrow, so only what would be misread there is coded. In
// "a==>b" the second equals sign becomes %3D, which leaves the real arrow first. Spaces are coded
// at both ends of each text, but a TAB only at the ends of the whole entry: "\ta\t" keeps the TAB
// beside the arrow.
TEST_F(EntryRoundTrip, PairsThatOnceCameBackAsOthers) {
    const struct {
        std::string_view name;
        FindReplaceTexts typed;
        FindReplaceTexts recalled;  ///< the boxes after the recall
    } cases[] = {
        {"arrow in the find text", {"a==>b", "Q"}, {"a=%3D>b", "Q"}},
        {"outer quotes", {"\"abc\"", "\"x\""}, {"\"abc\"", "\"x%22"}},
        {"angle codes with a space", {"<41> <42>", "<43> <44>"}, {"<41> <42>", "<43> <44>"}},
        {"angle arrow and quotes", {"\"<41>==>", "<42>\""}, {"\"<41>=<3D>>", "<42><22>"}},
        {"inner spaces stay as typed", {"a b", "c  d"}, {"a b", "c  d"}},
        {"spaces at the ends", {" a ", " b "}, {"%20a%20", "%20b%20"}},
        {"TABs at the ends", {"\ta\t", "\tb\t"}, {"%09a\t", "\tb%09"}},
        {"line breaks", {"a\r\nb", "\n"}, {"a%0D%0Ab", "%0A"}},
        {"angle TABs and line breaks", {"<41>\t\r\n\r", "\t<42>"}, {"<41>\t <0D>", "\t<42>"}},
        {"a code beside a percent sign keeps its meaning", {"x% ", "%"}, {"x%25%20", "%"}},
        {"NUL", {std::string("a\0b", 3), "c"}, {"a%00b", "c"}},
        {"empty replace", {"a", ""}, {"a", ""}},
        {"empty find", {"", "b"}, {"", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FindReplaceTexts recalled = StoreAndRecall(c.typed, true);
        EXPECT_EQ(recalled, c.recalled);
        ExpectSameRun(c.typed, recalled, true);
    }
}

// Typed "<41> <42>" (finds "AB") was stored as "<41>%20<42>", which finds "A%20B": percent codes
// are literal in an angle text. With angle codes off the same text is percent notation.
TEST_F(EntryRoundTrip, TheNotationIsTheOneTheRunWouldTake) {
    for (const bool angle : {true, false}) {
        SCOPED_TRACE(angle);
        const FindReplaceTexts typed{" <41> <42>", "<43>\t"};
        const FindReplaceTexts recalled = StoreAndRecall(typed, angle);
        ExpectSameRun(typed, recalled, angle);
        // ExpectSameRun would also pass if both texts were converted wrongly in the same way, so
        // the find bytes are pinned here too.
        EXPECT_EQ(RunOf(recalled, angle).find, angle ? "AB" : " <41> <42>");
    }
}

TEST_F(EntryRoundTrip, GeneratedPairsComeBackAsTheSameRun) {
    std::mt19937 random(20241218);
    // Mostly characters that mean something to the notation or the file, so that short texts often
    // form arrows, codes, quotes and blank ends.
    const std::string alphabet = " \t=><\"%0A4a1D;[\r\nx";
    const auto text = [&] {
        std::string t;
        for (size_t n = random() % 9; n > 0; --n)
            t += alphabet[random() % alphabet.size()];
        return t;
    };
    for (int i = 0; i < 800; ++i) {
        // Braces evaluate the two calls from left to right, so the fixed seed gives the same pairs
        // on every run.
        const FindReplaceTexts typed{text(), text()};
        const bool angle = i % 2 == 0;
        SCOPED_TRACE(::testing::PrintToString(typed.find) + " ==> " +
                     ::testing::PrintToString(typed.replace) + (angle ? " (angle on)" : ""));
        ExpectSameRun(typed, StoreAndRecall(typed, angle), angle);
        if (HasFailure())
            break;
    }
}

TEST_F(EntryRoundTrip, GeneratedNamesComeBackOrAreRefused) {
    std::mt19937 random(7);
    const std::string alphabet = "a Z\t[];=\"#";
    for (int i = 0; i < 300; ++i) {
        std::string name;
        for (size_t n = 1 + random() % 5; n > 0; --n)
            name += alphabet[random() % alphabet.size()];
        SCOPED_TRACE(::testing::PrintToString(name));
        std::string stored = name;
        for (char& c : stored)
            c = c == '=' ? '-' : c;
        // Judged on the name after its equals signs have become dashes: "=;" is stored as "-;" and
        // comes back, while ";=" becomes ";-" and is refused.
        const bool givenBack = stored.front() != '[' && stored.front() != ';' &&
                               stored.front() != ' ' && stored.front() != '\t' &&
                               stored.back() != ' ' && stored.back() != '\t';

        // Written anew in each round, so the entry counts below are exactly one, or two with the
        // new name.
        state.iniPath = dir.WriteFile("names.ini", "[Replacements]\r\nFirst=1==>2\r\n");
        testing::ScriptedDialogs dialogs;
        dialogs.QueueInput(name);
        std::string current = "First";
        const auto menu = SaveReplacement({state, dialogs}, current, {"f", "r"}, current);
        ASSERT_EQ(menu.has_value(), givenBack);
        EXPECT_EQ(dialogs.messages().size(), givenBack ? 0u : 1u);
        const std::vector<StoredEntry> entries = ReadEntries(state.iniPath).value();
        ASSERT_EQ(entries.size(), givenBack ? 2u : 1u);
        if (givenBack) {
            EXPECT_EQ(entries[1], (StoredEntry{stored, "f==>r"}));
            EXPECT_EQ(current, stored);
        }
    }
}

// Storing a name again in other letter case replaced the value but kept the old spelling.
TEST_F(EntryRoundTrip, ANameStoredAgainInOtherCaseComesBackAsStoredLast) {
    for (const std::string name : {"Entry", "ENTRY"}) {
        dialogs.QueueInput(name);
        std::string current = "x";
        ASSERT_TRUE(SaveReplacement(context, current, {name, "r"}, current));
    }
    // One entry must be left, with the key as well as the value from the second save.
    EXPECT_EQ(ReadEntries(state.iniPath).value(),
              (std::vector<StoredEntry>{{"ENTRY", "ENTRY==>r"}}));
}

}  // namespace
}  // namespace zentrask::replsets
