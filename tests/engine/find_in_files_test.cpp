// Runs of the engine on real files: the cases that catch faults in what a run shows and
// writes, the mended faults, and the failure paths.
#include "engine/find_in_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/text_helpers.h"
#include "engine/hit_report.h"
#include "recorder.h"
#include "support/temp_dir.h"
#include "window_wording/run_messages.h"

namespace zentrask::testing {
namespace {

using engine::RunSummary;

// Keeps path from being written (a file) or from taking new entries (a folder) until
// destroyed. Root passes permission bits, so for root the file system's immutable flag is set.
class Unwritable {
  public:
    // Failure is kept in m_ok instead of being reported here, because a constructor cannot skip a
    // test; REQUIRE_UNWRITABLE does that right after it.
    explicit Unwritable(std::string path) : m_path(std::move(path)) {
        struct stat st {};
        ::stat(m_path.c_str(), &st);
        // Keeps the permission bits without the file type, in the form chmod takes when the
        // destructor puts them back.
        m_mode = st.st_mode & 07777;
        if (::geteuid() != 0) {
            // A folder keeps its read and search bits, so files in it can still be opened and even
            // rewritten in place; only adding, removing and renaming entries is blocked.
            m_ok = ::chmod(m_path.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444) == 0;
            return;
        }
        m_ok = SetImmutable(true);
    }
    ~Unwritable() {
        // Must happen before the folder is cleaned up, as entries of a blocked folder cannot be
        // deleted. A guard local to a test body goes before the fixture's members do.
        if (::geteuid() != 0)
            ::chmod(m_path.c_str(), m_mode);
        else if (m_ok)
            SetImmutable(false);
    }
    [[nodiscard]] bool ok() const { return m_ok; }

  private:
    // Sets or clears the one flag and keeps the others the path has. It returns false where the
    // file system has no such flags or the process lacks the right to change them, as root in a
    // container may.
    bool SetImmutable(bool on) {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Skipped if reading the flags failed; flags would then hold only the immutable bit, and
        // writing it would wipe the others.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string m_path;
    mode_t m_mode = 0;
    bool m_ok = false;
};

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself. In a
// helper the test would carry on with a path that can still be written.
#define REQUIRE_UNWRITABLE(guard) \
    if (!(guard).ok())            \
    GTEST_SKIP() << "cannot make a path unwritable here (root without the immutable flag)"

// Gives a test a folder, an engine and a recorder. Files are listed with AddFile, Run starts the
// engine, and the checks read the transcript through Entries and the bytes from disk. The work
// folder lies inside dir and therefore turns up in Names().
class EngineRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state.convertAngleCodes = true;
        state.logPath = dir.Join("work/zentrask.log.txt");
        dir.MakeDir("work");
        inputs.directory = dir.path() + "/";
        inputs.workFolder = dir.Join("work");
        // Zero raises events after each hit, so cancelAtEvents counts hits and the passing counts
        // do not depend on timing.
        engine.SetEventInterval(std::chrono::milliseconds(0));
        // Points at the vector and not at its elements, so tests may clear, refill or replace the
        // list afterwards.
        recorder.files = &inputs.files;
    }

    // The order of calls is the order of the list, and so the index seen in "fileline:" entries
    // and in resultFiles.
    void AddFile(const std::string& name, std::string_view bytes, bool selected = false) {
        dir.WriteFile(name, bytes);
        inputs.files.push_back({name, "", selected});
    }

    // Sets only the texts and the kind of run. Files, ask, matchCase and wildcards stay as the
    // test left them, and the transcript goes on growing, so a test with two runs clears it in
    // between.
    RunSummary Run(std::string find, bool replaceMode = false, std::string replace = "") {
        inputs.findText = std::move(find);
        inputs.replaceMode = replaceMode;
        inputs.replaceText = std::move(replace);
        return engine.FindInFiles(inputs, recorder, recorder);
    }

    // The entries of the transcript that begin with prefix, without it.
    [[nodiscard]] std::vector<std::string> Entries(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& e : recorder.transcript) {
            // Compares at position 0 only. "status:" therefore picks the counts and leaves out the
            // file names, which are recorded under "status!:".
            if (e.rfind(prefix, 0) == 0)
                found.push_back(e.substr(prefix.size()));
        }
        return found;
    }
    [[nodiscard]] std::string LastStatus() const {
        const auto statuses = Entries("status:");
        return statuses.empty() ? "" : statuses.back();
    }
    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Looks at the top level only, but lists hidden names too, so a temporary file left behind
        // would show. The order of the iterator is not defined, hence the sort.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    // Must stand before engine, which is built from it. Tests change the log settings here after
    // the engine exists and expect the next run to follow them.
    core::AppState state;
    Recorder recorder;
    engine::Engine engine{state};
    engine::RunInputs inputs;
};

TEST_F(EngineRunTest, EmptyFindTextClearsTheListAndDoesNothingElse) {
    state.lastFind = "before";
    AddFile("a.txt", "abc");
    const RunSummary summary = Run("");
    EXPECT_EQ(summary.outcome, RunSummary::Outcome::kEmptyFind);
    // The whole transcript is compared: no "busy:" entry and no file name, so the run ended before
    // it reached the file.
    EXPECT_EQ(recorder.transcript, (std::vector<std::string>{"clear", "status:none found"}));
    EXPECT_EQ(state.lastFind, "before");
}

TEST_F(EngineRunTest, OverlappingHitsInBothRunKinds) {
    AddFile("a.txt", "aaaa");
    Run("aa");
    // A find run moves on by one byte after a hit, so "aa" is found in "aaaa" at 1, 2 and 3.
    EXPECT_EQ(Entries("result:"), (std::vector<std::string>{"a.txt\t000000001", "a.txt\t000000002",
                                                            "a.txt\t000000003"}));
    EXPECT_EQ(LastStatus(), "3");
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "aaaa");

    recorder.transcript.clear();
    const RunSummary summary = Run("aa", true, "b");
    // A replace run goes on behind the bytes it replaced, so the hit at 2 is passed over and the
    // next is at 3.
    EXPECT_EQ(Entries("result:"),
              (std::vector<std::string>{"a.txt\t000000001", "a.txt\t000000003"}));
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "bb");
    EXPECT_EQ(Entries("fileline:"), (std::vector<std::string>{"0:a.txt\t00000002*"}));
    EXPECT_EQ(state.lastFind, "aa");
    // Two hits, each one byte shorter: 2 * (1 - 2) = -2. The file line above carries the new size,
    // 2, and the star of a rewritten file.
    EXPECT_EQ(summary.lengthDelta, -2);
}

TEST_F(EngineRunTest, ResultsListStopsAtAThousandLinesButEveryHitCounts) {
    struct Case {
        // The wording changes when the list is full, not when a hit is left out: exactly 1000 hits
        // already read "more than 1000".
        int hits;
        std::string finalStatus;
    } cases[] = {{999, "999"}, {1000, "more than 1000"}, {1500, "more than 1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        recorder.transcript.clear();
        inputs.files.clear();
        state.logMask = core::kLogFinds | core::kLogReplaces;
        // Each case needs a log of its own, or the line count below would include the cases before
        // it. For 999 hits it is 2 + 2 * 999 = 2000.
        std::filesystem::remove(state.logPath);
        AddFile("x.bin", std::string(static_cast<size_t>(c.hits), 'x'));
        const RunSummary summary = Run("x", true, "yz");
        EXPECT_EQ(Entries("result:").size(), static_cast<size_t>(std::min(c.hits, 1000)));
        EXPECT_EQ(LastStatus(), c.finalStatus);
        EXPECT_EQ(summary.hits, c.hits);
        std::string expected;
        for (int i = 0; i < c.hits; ++i)
            expected += "yz";
        EXPECT_EQ(ReadFileBytes(dir.Join("x.bin")), expected);
        // Two header lines, then a found and a replaced line for every hit.
        const std::string log = ReadFileBytes(state.logPath);
        EXPECT_EQ(static_cast<int>(std::count(log.begin(), log.end(), '\n')), 2 + 2 * c.hits);
    }
}

TEST_F(EngineRunTest, CancelInTheQuestionListsTheHitAndStopsTheRun) {
    AddFile("a.txt", "one x two x");
    AddFile("b.txt", "x");
    inputs.ask = true;
    recorder.answers = {core::Answer::kYes, core::Answer::kCancel};
    const RunSummary summary = Run("x", true, "Y");
    EXPECT_EQ(summary.outcome, RunSummary::Outcome::kCancelled);
    // The hit at 11 was answered with Cancel and is listed all the same.
    EXPECT_EQ(Entries("result:"),
              (std::vector<std::string>{"a.txt\t000000005", "a.txt\t000000011"}));
    // The Yes given for the first hit is lost as well: a cancelled file keeps its old bytes as a
    // whole, and no half-written file stays in the folder.
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "one x two x");
    EXPECT_EQ(ReadFileBytes(dir.Join("b.txt")), "x");
    EXPECT_TRUE(Entries("status!:" + dir.Join("b.txt")).empty());
    EXPECT_TRUE(Entries("fileline:").empty());
    EXPECT_EQ(recorder.transcript.back(), "busy:0");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "work"}));
}

TEST_F(EngineRunTest, CancelButtonStopsAfterTheHitItIsSeenAt) {
    AddFile("a.txt", "x x x");
    AddFile("b.txt", "x");
    recorder.cancelAtEvents = 2;
    const RunSummary summary = Run("x", true, "Y");
    EXPECT_EQ(summary.outcome, RunSummary::Outcome::kCancelled);
    // The second events call follows the second hit, so both are listed, the third is not looked
    // at and b.txt is not reached.
    EXPECT_EQ(Entries("result:").size(), 2u);
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "x x x");
    EXPECT_EQ(ReadFileBytes(dir.Join("b.txt")), "x");
    EXPECT_EQ(LastStatus(), "2");
}

TEST_F(EngineRunTest, NoToEveryQuestionStillRewritesAndMarksTheFile) {
    AddFile("a.txt", "abc ABC");
    inputs.ask = true;
    state.logMask = core::kLogReplaces;
    recorder.answers = {core::Answer::kNo, core::Answer::kNo};
    inputs.matchCase = true;
    Run("ABC", true, "z");
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "abc ABC");
    // The star stands for a file that was written anew, even though its 7 bytes are the same as
    // before.
    EXPECT_EQ(Entries("fileline:"), (std::vector<std::string>{"0:a.txt\t00000007*"}));
    // The written bytes equal the find bytes: no "replaced" line.
    EXPECT_EQ(ReadFileBytes(state.logPath), "replace with     z  \r\n");
}

TEST_F(EngineRunTest, IgnoringCaseFindsEveryFormAndNoWritesTheFilesOwnBytes) {
    AddFile("a.txt", "ABC-Abc-abc");
    inputs.ask = true;
    state.logMask = core::kLogReplaces;
    // Only the first form is replaced. The others must come back as "Abc" and "abc", taken from
    // the file and not from the find text.
    recorder.answers = {core::Answer::kYes, core::Answer::kNo, core::Answer::kNo};
    Run("abc", true, "x");
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "x-Abc-abc");
    const std::string log = ReadFileBytes(state.logPath);
    // Only the hit answered Yes was replaced: the two answered No keep their own bytes, which
    // differ from the upper-cased find bytes but were not written as a replacement.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_NE(log.find("replaced " + dir.Join("a.txt") + " 0000001: "), std::string::npos);
}

TEST_F(EngineRunTest, DecodedCodeForcesMatchCase) {
    AddFile("a.txt", "aAa");
    Run("%41");
    // "%41" stands for "A". The test leaves matchCase alone, yet neither "a" is listed.
    EXPECT_EQ(Entries("result:"), (std::vector<std::string>{"a.txt\t000000002"}));
}

TEST_F(EngineRunTest, QuestionShowsTheWindowAroundTheHit) {
    AddFile("a.txt", "0123456789HIT0123");
    inputs.ask = true;
    inputs.matchCase = true;
    Run("HIT", true, "-");
    // Ten bytes stand before the hit, so it is byte 11, counted from 1. The question shows the
    // bytes before it, then the hit with a question mark, then what follows up to the end of the
    // file.
    EXPECT_EQ(Entries("ask:"), (std::vector<std::string>{dir.Join("a.txt") +
                                                         " byte 11|Replace \r\n0123456789\r\n\r\n"
                                                         "HIT? 0123"}));
}

TEST_F(EngineRunTest, SelectedFilesOnlyInListOrder) {
    for (int i = 0; i < 10; ++i)
        AddFile("f" + std::to_string(i) + ".txt", "hit", i == 3 || i == 7);
    Run("hit");
    EXPECT_EQ(Entries("result:"),
              (std::vector<std::string>{"f3.txt\t000000001", "f7.txt\t000000001"}));
    // Indexes count the whole list, not just the selected lines, so that a result leads back to
    // the right file: 3 and 7, not 0 and 1.
    EXPECT_EQ(recorder.resultFiles, (std::vector<size_t>{3, 7}));
    EXPECT_EQ(Entries("status!:"),
              (std::vector<std::string>{dir.Join("f3.txt"), dir.Join("f7.txt")}));
}

TEST_F(EngineRunTest, LongFindTextAcrossWindowsIsFound) {
    // 300 bytes from byte 750 straddle the first two windows.
    std::string bytes(2000, '.');
    const std::string find(300, 'q');
    // The hit covers offsets 749 to 1048. A window over 0 to 999 lacks its tail and one over 800
    // to 1799 its start, so neither holds it whole.
    bytes.replace(749, 300, find);
    AddFile("a.bin", bytes);
    Run(find);
    EXPECT_EQ(Entries("result:"), (std::vector<std::string>{"a.bin\t000000750"}));
}

TEST_F(EngineRunTest, LineStandsForItsRealPath) {
    dir.MakeDir("Sub");
    dir.WriteFile("Sub/Report.TXT", "xhit");
    // The two paths differ in letter case, so on a case-sensitive file system only the second one
    // exists. Results, status and file line must show the first, while the bytes go to the second.
    inputs.files.push_back({"sub/report.txt", dir.Join("Sub/Report.TXT"), false});
    Run("hit", true, "HIT!");
    EXPECT_EQ(Entries("result:"), (std::vector<std::string>{"sub/report.txt\t000000002"}));
    EXPECT_EQ(recorder.resultFiles, (std::vector<size_t>{0}));
    EXPECT_EQ(Entries("status!:"), (std::vector<std::string>{dir.Join("sub/report.txt")}));
    EXPECT_EQ(ReadFileBytes(dir.Join("Sub/Report.TXT")), "xHIT!");
    EXPECT_EQ(Entries("fileline:"), (std::vector<std::string>{"0:sub/report.txt\t00000005*"}));
}

TEST_F(EngineRunTest, SecondRunWhileOneIsInProgressIsRefusedVisibly) {
    AddFile("a.txt", "x x");
    RunSummary inner;
    // Called from within the outer run on the same thread, so the engine must turn the second call
    // down at once; waiting for the first run to end would hang.
    recorder.duringEvents = [&] {
        engine::RunInputs other = inputs;
        other.findText = "x";
        inner = engine.FindInFiles(other, recorder, recorder);
    };
    const RunSummary outer = Run("x", true, "y");
    EXPECT_EQ(inner.outcome, RunSummary::Outcome::kRefused);
    EXPECT_EQ(Entries("status!:" + std::string(window_wording::kRunRefused)).size(), 1u);
    EXPECT_EQ(outer.outcome, RunSummary::Outcome::kCompleted);
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "y y");
    // The refused call did not clear the results of the run in progress, and the outer file was
    // still rewritten.
    EXPECT_EQ(Entries("clear").size(), 1u);
    EXPECT_FALSE(engine.running());
}

TEST_F(EngineRunTest, ReplaceWithMoreWildcardsThanItsFindIsRefusedBeforeAnyFile) {
    AddFile("a.txt", "abc");
    inputs.wildcards = true;
    // One wildcard in the find text and two in the replace text: the second would have nothing to
    // stand for. Both counts come back in the summary.
    const RunSummary summary = Run("a%??", true, "%??%??");
    EXPECT_EQ(summary.outcome, RunSummary::Outcome::kRefused);
    ASSERT_TRUE(summary.mismatch.has_value());
    EXPECT_EQ(summary.mismatch->find, 1u);
    EXPECT_EQ(summary.mismatch->replace, 2u);
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "abc");
    EXPECT_TRUE(Entries("busy:").empty());
    // A replace text with no more wildcards than its find text runs.
    EXPECT_FALSE(Run("a%??", true, "%??x").mismatch.has_value());
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "bxc");
}

TEST_F(EngineRunTest, FileWithoutHitsIsNotTouched) {
    AddFile("a.txt", "nothing here");
    const std::filesystem::file_time_type before =
        std::filesystem::last_write_time(dir.Join("a.txt"));
    // The folder's own time changes when an entry is made, renamed or removed in it, so this also
    // catches a temporary file that was created and deleted again. The pause below keeps a new
    // time from equaling the old one.
    const auto folderBefore = std::filesystem::last_write_time(dir.path());
    ::usleep(20000);
    Run("zzz", true, "y");
    EXPECT_EQ(std::filesystem::last_write_time(dir.Join("a.txt")), before);
    EXPECT_EQ(std::filesystem::last_write_time(dir.path()), folderBefore);
    EXPECT_TRUE(Entries("fileline:").empty());
    EXPECT_EQ(LastStatus(), "0");
}

TEST_F(EngineRunTest, RewriteKeepsModeAndLinksAndLeavesNoTemporaryFile) {
    AddFile("a.txt", "old old");
    ASSERT_EQ(::chmod(dir.Join("a.txt").c_str(), 0640), 0);
    std::filesystem::create_symlink(dir.Join("a.txt"), dir.Join("link.txt"));
    // Lists only the link, so the rewrite must follow it to a.txt. A rename onto the link's own
    // path would put a plain file there and leave a.txt as it was.
    inputs.files = {{"link.txt", "", false}};
    Run("old", true, "new!");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Join("link.txt")));
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "new! new!");
    struct stat st {};
    ASSERT_EQ(::stat(dir.Join("a.txt").c_str(), &st), 0);
    // The new bytes come in a new file, so the mode has to be carried over to it.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "link.txt", "work"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Join("work")));
}

TEST_F(EngineRunTest, FilesThatCannotBeOpenedAreReportedAndSkipped) {
    dir.MakeDir("folder");
    inputs.files.push_back({"missing.txt", "", false});
    inputs.files.push_back({"folder", "", false});
    AddFile("b.txt", "hit");
    Run("hit");
    const auto messages = Entries("message:");
    ASSERT_EQ(messages.size(), 2u);
    // Only the fixed beginning is compared here; the system's reason follows it. Messages come in
    // list order, and the run then goes on to b.txt.
    EXPECT_EQ(messages[0].rfind("Error opening " + dir.Join("missing.txt") + ":\r\n", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find("No such file"), std::string::npos);
    EXPECT_EQ(messages[1].rfind("Error opening " + dir.Join("folder") + ":\r\n", 0), 0u);
    EXPECT_EQ(Entries("result:"), (std::vector<std::string>{"b.txt\t000000001"}));
    EXPECT_EQ(LastStatus(), "1");
}

TEST_F(EngineRunTest, FileWithoutReadPermissionIsReportedAndSkipped) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its permission bits";
    AddFile("a.txt", "hit");
    ASSERT_EQ(::chmod(dir.Join("a.txt").c_str(), 0), 0);
    Run("hit");
    ::chmod(dir.Join("a.txt").c_str(), 0644);
    // The mode was put back before this check, since a failing ASSERT leaves the test at once.
    ASSERT_EQ(Entries("message:").size(), 1u);
    EXPECT_NE(Entries("message:")[0].find("Permission denied"), std::string::npos);
    EXPECT_TRUE(Entries("result:").empty());
}

TEST_F(EngineRunTest, ReadOnlyFileInAReplaceRunStaysAsItWas) {
    AddFile("a.txt", "hit");
    AddFile("b.txt", "hit");
    Unwritable guard(dir.Join("a.txt"));
    REQUIRE_UNWRITABLE(guard);
    Run("hit", true, "HIT");
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "hit");
    const auto messages = Entries("message:");
    ASSERT_EQ(messages.size(), 1u);
    // The new file could be made; the failure comes when it is put in place of a.txt, which the
    // message names as the target.
    EXPECT_NE(messages[0].find(" copying "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(" to " + dir.Join("a.txt")), std::string::npos) << messages[0];
    // The file line of a.txt gets its new size and star although its bytes stayed, and the failure
    // does not keep b.txt from being rewritten.
    EXPECT_EQ(Entries("fileline:"),
              (std::vector<std::string>{"0:a.txt\t00000003*", "1:b.txt\t00000003*"}));
    EXPECT_EQ(ReadFileBytes(dir.Join("b.txt")), "HIT");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "work"}));
}

TEST_F(EngineRunTest, FolderThatTakesNoNewFileFallsBackToTheWorkFolder) {
    dir.MakeDir("locked");
    dir.WriteFile("locked/a.txt", "hit hit");
    inputs.files.push_back({"locked/a.txt", "", false});
    Unwritable guard(dir.Join("locked"));
    REQUIRE_UNWRITABLE(guard);
    Run("hit", true, "x");
    // No entry can be added or renamed in the folder, but a.txt itself can still be written, so
    // the new bytes reach it by way of the work folder, which must be empty again afterwards.
    EXPECT_EQ(ReadFileBytes(dir.Join("locked/a.txt")), "x x");
    EXPECT_TRUE(Entries("message:").empty());
    EXPECT_EQ(Entries("fileline:"), (std::vector<std::string>{"0:locked/a.txt\t00000003*"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Join("work")));
}

TEST_F(EngineRunTest, NoPlaceForTheNewFileLeavesTheFileAndSaysWhy) {
    dir.MakeDir("locked");
    dir.WriteFile("locked/a.txt", "hit");
    inputs.files.push_back({"locked/a.txt", "", false});
    Unwritable folder(dir.Join("locked"));
    REQUIRE_UNWRITABLE(folder);
    // Blocks the fallback that the test above relies on. If this second guard cannot be set, the
    // skip still undoes the first one on the way out.
    Unwritable work(dir.Join("work"));
    REQUIRE_UNWRITABLE(work);
    state.logMask = core::kLogFinds;
    Run("hit", true, "x");
    EXPECT_EQ(ReadFileBytes(dir.Join("locked/a.txt")), "hit");
    const auto messages = Entries("message:");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].rfind(
            "Cannot replace! ERROR in file lengths for " + dir.Join("locked/a.txt") + "\r\n", 0),
        0u)
        << messages[0];
    EXPECT_NE(messages[0].find("work folder"), std::string::npos);
    EXPECT_TRUE(Entries("fileline:").empty());
    // The log lives in the same work folder: its lines are lost and the run goes on.
    EXPECT_EQ(LastStatus(), "1");
}

// Another run holds the file's lock while it rewrites it: this run waits, and then rewrites the
// file that run left, not the old bytes it would have read without waiting.
TEST_F(EngineRunTest, WaitsForAnotherRunsLockAndRewritesTheFileItLeft) {
    AddFile("shared.txt", "old hit");
    // Held in an optional so that reset() can close the file, and with it give up the lock, at a
    // chosen moment.
    std::optional<Result<platform::File>> other;
    other.emplace(platform::File::Open(dir.Join("shared.txt"), platform::File::Access::kRead));
    ASSERT_TRUE(other->ok());
    ASSERT_TRUE(*(**other).TryLock());
    std::thread run([this] { Run("hit", true, "HIT"); });
    // Gives the run time to reach the lock. Should the thread be slower, it finds the new file
    // straight away and the test still passes, only without the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The other run puts its new version in place, then closes the file it read.
    dir.WriteFile("work/next", "the other run's hit");
    // The rename has to come before the close. With the lock given up first, the run could go
    // ahead on the old file and write "old HIT".
    ASSERT_EQ(::rename(dir.Join("work/next").c_str(), dir.Join("shared.txt").c_str()), 0);
    other.reset();
    // The recorder and inputs belong to the run until the thread has ended, so the checks wait for
    // it.
    run.join();
    EXPECT_EQ(ReadFileBytes(dir.Join("shared.txt")), "the other run's HIT");
    EXPECT_EQ(Entries("message:"), std::vector<std::string>());
}

// The rename gives the path a new file; another hard link of the old one keeps the old bytes,
// and the status label says so.
TEST_F(EngineRunTest, SplitHardLinksAreNamedInTheStatus) {
    AddFile("linked.txt", "one hit");
    AddFile("single.txt", "hit two");
    // The second name lies in the work folder and is not in the list, so the run meets the file
    // only as linked.txt.
    ASSERT_EQ(::link(dir.Join("linked.txt").c_str(), dir.Join("work/other.txt").c_str()), 0);
    Run("hit", true, "HIT");
    EXPECT_EQ(ReadFileBytes(dir.Join("linked.txt")), "one HIT");
    EXPECT_EQ(ReadFileBytes(dir.Join("work/other.txt")), "one hit");
    // Two hits in all, but one file: single.txt has no other name and is not counted in the note.
    EXPECT_EQ(LastStatus(), "2 - 1 file had other hard links, which keep the old bytes");
}

TEST_F(EngineRunTest, NewFileCutShortLikeOnAFullDiskLeavesTheFile) {
    // A file size limit makes the writes of the new file fail part way, as a full disk does.
    const std::string bytes = std::string(size_t{3} << 20, 'a') + "hit";
    // Written before the limit is lowered, as the limit holds for the whole process and would cut
    // this 3 MiB file short too.
    AddFile("big.bin", bytes);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit goes down. A process without privileges could not raise the hard one
    // again to undo it.
    small.rlim_cur = rlim_t{1} << 20;
    // Comes before the new limit: by default this signal ends the process at the first write past
    // it. Ignored, the write fails with EFBIG, the error the message must name.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Run("hit", true, "HIT");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(ReadFileBytes(dir.Join("big.bin")) == bytes);
    // The system's reason follows the message.
    EXPECT_EQ(Entries("message:"),
              (std::vector<std::string>{"Cannot replace! ERROR in file lengths for " +
                                        dir.Join("big.bin") + "\r\n" + std::strerror(EFBIG)}));
    EXPECT_TRUE(Entries("fileline:").empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin", "work"}));
}

TEST_F(EngineRunTest, CancelLateInALargeFileLeavesItAndNoNewFile) {
    // Large enough for the new file to be written while the scan goes on.
    std::string bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += "line " + std::to_string(i) + " with x\n";
    AddFile("big.txt", bytes);
    inputs.ask = true;
    // Each line has one "x", so the first 30000 lines are accepted and the Cancel comes at
    // question 30001, with more than 500000 bytes of the file already gone through.
    recorder.answers.assign(30000, core::Answer::kYes);
    recorder.answers.push_back(core::Answer::kCancel);
    Run("x", true, "XY");
    EXPECT_EQ(Entries("ask:").size(), 30001u);
    EXPECT_TRUE(ReadFileBytes(dir.Join("big.txt")) == bytes);
    // Neither the folder of the file nor the list of names may show the part of the new file that
    // was written before the Cancel.
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.txt", "work"}));
}

TEST_F(EngineRunTest, EveryHitDeletedFromAFileOfHitsLeavesItEmpty) {
    AddFile("a.txt", "abab");
    const RunSummary summary = Run("ab", true, "");
    // An empty result is a valid one: the file stays in the folder with size 0 and is marked as
    // rewritten. Two hits of two bytes give the change of -4.
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "");
    EXPECT_EQ(Entries("fileline:"), (std::vector<std::string>{"0:a.txt\t00000000*"}));
    EXPECT_EQ(summary.lengthDelta, -4);
}

}  // namespace
}  // namespace zentrask::testing
