// Tests of the directory walk that fills the file list, on real folders.
#include "listing/list_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/run_control.h"
#include "core/text_helpers.h"
#include "listing/dir_command.h"
#include "listing/file_line.h"
#include "listing/path_parts.h"
#include "platform/files.h"
#include "support/deep_folder.h"
#include "support/temp_dir.h"

namespace zentrask::listing {
namespace {

// Stands for the main window: records what the walk shows and when it asks for events.
class Recorder : public ListingClient, public core::RunControl {
  public:
    // The three lists grow together, so the same index in lines, paths and records means the same
    // file.
    void AddFile(const FoundFile& file) override {
        // Counted rather than asserted here, so that one check after the walk covers the calls of
        // both AddFile and KeepGoing.
        if (!m_busy)
            ++outsideBusy;
        FileRecord record = RecordOf(file);
        lines.push_back(FileLineText(record));
        paths.push_back(record.realPath);
        // Moving the record must come last, because the line and the path above are read from it.
        records.push_back(std::move(record));
    }
    bool KeepGoing() override {
        if (!m_busy)
            ++outsideBusy;
        ++events;
        // Events count from 1, so the default cancelAtEvent of 0 never matches. Once set, the flag
        // stays set, and later calls would go on answering false.
        cancelled = cancelled || events == cancelAtEvent;
        // Runs before the answer goes back to the walk, which lets a test change the disk at a
        // known point between two entries.
        if (onEvent)
            onEvent(events);
        return !cancelled;
    }
    void SetBusy(bool busy) override {
        m_busy = busy;
        busyCalls.push_back(busy);
    }

    std::vector<std::string> lines;
    std::vector<std::string> paths;
    std::vector<FileRecord> records;
    std::vector<bool> busyCalls;
    int events = 0;
    int outsideBusy = 0;
    int cancelAtEvent = 0;  ///< the "Cancel" press comes with this call of KeepGoing
    bool cancelled = false;
    std::function<void(int)> onEvent;

  private:
    bool m_busy = false;
};

class ListDirectoryTest : public ::testing::Test {
  protected:
    // The Dir command as the window runs it: normalise the file box, then walk.
    WalkEnd Dir(const std::string& text1, bool includeSubs) {
        const DirSelection s = PrepareDirCommand(text1, m_tmp.path());
        // The recorder is passed twice because it plays both parts: the client that receives files
        // and the run control that is asked whether to go on.
        const WalkResult result =
            ListDirectory(s.spec, {includeSubs, s.dirCaption}, m_recorder, m_recorder);
        m_reason = result.reason;
        return result.end;
    }

    void ExpectBusyOnce() const {
        // Exactly one switch on and one off, in that order. Because busyCalls is never cleared,
        // this holds only while the recorder has seen a single walk.
        EXPECT_EQ(m_recorder.busyCalls, (std::vector<bool>{true, false}));
        EXPECT_EQ(m_recorder.outsideBusy, 0);
    }

    testing::TempDir m_tmp;
    Recorder m_recorder;
    Error m_reason;  ///< why the last Dir failed
};

TEST_F(ListDirectoryTest, ListsMatchingFilesOfTheFolderOnly) {
    m_tmp.WriteFile("Data/A.TXT", "hello");
    m_tmp.WriteFile("Data/b.txt", "");
    m_tmp.WriteFile("Data/c.bin", "x");
    // Matches the pattern but is hidden, so it is left out. Neither it nor c.bin counts as an
    // event below.
    m_tmp.WriteFile("Data/.hidden.txt", "x");
    m_tmp.WriteFile("Data/Sub/d.txt", "x");

    EXPECT_EQ(Dir(m_tmp.Join("Data/*.txt"), false), WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{"a.txt\t00000005", "b.txt\t00000000"}));
    EXPECT_EQ(m_recorder.paths,
              (std::vector<std::string>{m_tmp.Join("Data/A.TXT"), m_tmp.Join("Data/b.txt")}));
    EXPECT_EQ(m_recorder.events, 2);  // once before each entry
    ExpectBusyOnce();
}

TEST_F(ListDirectoryTest, WalksSubfoldersDepthFirstAfterTheFilesAndSkipsHiddenOnes) {
    m_tmp.WriteFile("Data/z.txt", "1");
    m_tmp.WriteFile("Data/A/a1.txt", "22");
    m_tmp.WriteFile("Data/A/Inner/I.TXT", "333");
    m_tmp.WriteFile("Data/B/b1.txt", "4444");
    m_tmp.WriteFile("Data/Sub/Deep/X.TXT", "");
    // Hidden folders give no event either: the second enumeration of Data meets z.txt, A, B and
    // Sub, which are the four entries in the count below.
    m_tmp.WriteFile("Data/.git/config.txt", "x");
    m_tmp.WriteFile("Data/B/.cache/c.txt", "x");

    EXPECT_EQ(Dir(m_tmp.Join("Data/*.txt"), true), WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{
                                    "z.txt\t00000001",
                                    "A/a1.txt\t00000002",
                                    "A/Inner/i.txt\t00000003",
                                    "B/b1.txt\t00000004",
                                    "Sub/Deep/x.txt\t00000000",
                                }));
    EXPECT_EQ(m_recorder.paths.back(), m_tmp.Join("Data/Sub/Deep/X.TXT"));
    EXPECT_EQ(m_recorder.records.back().relativeName, "Sub/Deep/X.TXT");
    struct stat st {};
    ASSERT_EQ(::stat(m_tmp.Join("Data/A/Inner/I.TXT").c_str(), &st), 0);
    // Index 2 is A/Inner/I.TXT in walk order: z.txt comes first, then A's own file, then the file
    // in A's subfolder.
    EXPECT_EQ(m_recorder.records[2].inode, st.st_ino);
    EXPECT_EQ(m_recorder.records[2].device, st.st_dev);
    EXPECT_EQ(m_recorder.records[2].links, 1u);
    // Before each entry of each enumeration: Data 1 file + 4 entries, A 1 + 2, Inner 1 + 1,
    // B 1 + 1, Sub 0 + 1, Deep 1 + 1.
    EXPECT_EQ(m_recorder.events, 15);
    ExpectBusyOnce();
}

TEST_F(ListDirectoryTest, AppliesThePatternAtEveryDepth) {
    m_tmp.WriteFile("Data/a1.bin", "x");
    m_tmp.WriteFile("Data/b1.bin", "x");
    m_tmp.WriteFile("Data/xdir/a2.bin", "x");
    m_tmp.WriteFile("Data/xdir/ab.txt", "x");
    // The pattern is tested on file names, not on folders: bdir and xdir do not match a*.bin and
    // are still entered. A3.BIN matches because case is folded.
    m_tmp.WriteFile("Data/bdir/A3.BIN", "x");

    EXPECT_EQ(Dir(m_tmp.Join("Data/a*.bin"), true), WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines,
              (std::vector<std::string>{"a1.bin\t00000001", "bdir/a3.bin\t00000001",
                                        "xdir/a2.bin\t00000001"}));
}

TEST_F(ListDirectoryTest, ShowsLongSizesInFull) {
    // Sparse files have the wanted length without that much data being written. 5000000000 is
    // above 4294967296, so a length cut to 32 bits would show.
    m_tmp.WriteSparseFile("Data/nine", 123456789);
    m_tmp.WriteSparseFile("Data/huge", 5000000000);

    // With no pattern typed the spec ends in "*.*", which must also match names without a dot, as
    // both of these are.
    EXPECT_EQ(Dir(m_tmp.Join("Data"), false), WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{"huge\t5000000000", "nine\t123456789"}));
}

TEST_F(ListDirectoryTest, KeepsNamesThatDifferOnlyInCaseApart) {
    // The contents differ in length, 5 and 7 bytes, so a line paired with the other file's path
    // would be noticed although both names look alike.
    m_tmp.WriteFile("Data/Readme.txt", "first");
    m_tmp.WriteFile("Data/README.TXT", "second!");

    // Typed in lower case, as the file box shows it after a first Dir.
    EXPECT_EQ(Dir(core::LowerCaseAscii(m_tmp.path()) + "/data/*.txt", false), WalkEnd::kFinished);

    // Both show the same name; each line's length and path belong to the same file.
    ASSERT_EQ(m_recorder.lines.size(), 2u);
    // A set, because the order of two lines with equal names is not what this test settles.
    std::set<std::pair<std::string, std::string>> shown;
    for (size_t i = 0; i < 2; ++i)
        shown.emplace(m_recorder.lines[i], testing::ReadFileBytes(m_recorder.paths[i]));
    EXPECT_EQ(shown, (std::set<std::pair<std::string, std::string>>{
                         {"readme.txt\t00000005", "first"}, {"readme.txt\t00000007", "second!"}}));
}

TEST_F(ListDirectoryTest, ListsTheFolderTheLabelClickNames) {
    m_tmp.WriteFile("Data/d.txt", "x");
    m_tmp.WriteFile("Work/w.txt", "x");
    m_tmp.WriteFile("Work/w.bin", "x");
    // Of this box only "*.txt" is carried over; the Data folder in it is replaced by the answer.
    const DirSelection before = PrepareDirCommand(m_tmp.Join("Data/*.txt"), m_tmp.path());

    const auto text1 = FileBoxAfterDirAnswer(m_tmp.Join("Work"), before.text1);
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(text1.has_value());
    EXPECT_EQ(*text1, core::LowerCaseAscii(m_tmp.Join("work/*.txt")));
    // The box now says "work" in lower case, yet the folder on disk is Work. The walk has to find
    // it and report paths in their real case.
    EXPECT_EQ(Dir(*text1, false), WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{"w.txt\t00000001"}));
    EXPECT_EQ(m_recorder.paths, (std::vector<std::string>{m_tmp.Join("Work/w.txt")}));
}

TEST_F(ListDirectoryTest, TakesTheTypedNameWithItsSpacesAtTheTopOnly) {
    m_tmp.WriteFile("Data/my file.txt", "x");
    m_tmp.WriteFile("Data/Sub/my file.txt", "x");
    m_tmp.WriteFile("Data/Sub/myfile.txt", "xy");

    // The two levels use different names: the top looks for "my file.txt" as typed, while
    // FileNamePart turns it into "myfile.txt" for the folders below. So "Sub/my file.txt" is not
    // listed.
    EXPECT_EQ(Dir(m_tmp.Join("Data/my file.txt"), true), WalkEnd::kFinished);

    // Below the top the pattern is the space-free name.
    EXPECT_EQ(m_recorder.lines,
              (std::vector<std::string>{"my file.txt\t00000001", "Sub/myfile.txt\t00000002"}));
    EXPECT_EQ(m_recorder.paths.front(), m_tmp.Join("Data/my file.txt"));
}

TEST_F(ListDirectoryTest, SpecWithoutFolderListsTheCurrentDirectory) {
    m_tmp.WriteFile("Here/h.txt", "x");
    // Starts as a failure, so that the check below passes only if the walk has assigned its own
    // result.
    WalkEnd end = WalkEnd::kFailed;
    {
        // The current directory belongs to the whole process, so the change is confined to this
        // block. DirectoryPart gives "" for "*.txt", which makes the caption "/", and still the
        // line must show the bare name and the path must be complete.
        const testing::CurrentDirectoryScope here(m_tmp.Join("Here"));
        // The label set from the same spec by the Dir command's rule.
        end = ListDirectory("*.txt", {false, DirectoryPart("*.txt") + "/"}, m_recorder, m_recorder)
                  .end;
    }

    EXPECT_EQ(end, WalkEnd::kFinished);
    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{"h.txt\t00000001"}));
    EXPECT_EQ(m_recorder.paths, (std::vector<std::string>{m_tmp.Join("Here/h.txt")}));
}

TEST_F(ListDirectoryTest, MissingFolderListsNothing) {
    EXPECT_EQ(Dir(m_tmp.Join("Nothing/*.txt"), true), WalkEnd::kFailed);
    EXPECT_TRUE(m_recorder.lines.empty());
    // A walk that fails at its first folder must still switch busy on and off again, or the client
    // would stay busy.
    ExpectBusyOnce();
}

TEST_F(ListDirectoryTest, AFolderThatCannotBeReadIsReportedAndTheWalkGoesOn) {
    m_tmp.WriteFile("Data/a.txt", "x");
    // No permission check stops root; a path over the system's limit stops everyone.
    const testing::DeepFolder deep(m_tmp.MakeDir("Data"), "Deep", "x");
    m_tmp.WriteFile("Data/Later/b.txt", "x");
    std::vector<std::pair<std::string, int>> unreadable;
    const DirSelection s = PrepareDirCommand(m_tmp.Join("Data/*.txt"), m_tmp.path());
    ListingOptions options{true, s.dirCaption};
    // Collects into a vector captured by reference, so the second walk below can use the same
    // options once the vector is cleared.
    options.onUnreadable = [&](const std::string& realPath, const Error& error) {
        unreadable.emplace_back(realPath, error.code);
    };

    // Incomplete rather than failed, because Data itself could be read. "Later" sorts after
    // "Deep", so its line shows that the walk went on past the unreadable folder.
    EXPECT_EQ(ListDirectory(s.spec, options, m_recorder, m_recorder).end, WalkEnd::kIncomplete);

    EXPECT_EQ(m_recorder.lines,
              (std::vector<std::string>{"a.txt\t00000001", "Later/b.txt\t00000001"}));
    // One report for the whole chain: the first folder whose path is too long cannot be opened, so
    // nothing beneath it is ever reached.
    EXPECT_EQ(unreadable,
              (std::vector<std::pair<std::string, int>>{{deep.firstTooLong(), ENAMETOOLONG}}));
    // Checked before the second walk, which would add another pair of busy calls to the same
    // recorder.
    ExpectBusyOnce();

    // Nothing at all could be read: the walk failed.
    unreadable.clear();
    // Here the unreadable folder is the starting point, so no folder is read at all and the end is
    // kFailed. The error then arrives twice: through onUnreadable and in the result's reason.
    const DirSelection inside = PrepareDirCommand(deep.firstTooLong() + "/*.txt", m_tmp.path());
    const WalkResult failed = ListDirectory(inside.spec, options, m_recorder, m_recorder);
    EXPECT_EQ(failed.end, WalkEnd::kFailed);
    EXPECT_EQ(failed.reason.code, ENAMETOOLONG);
    // rfind with position 0 tests for a prefix: the message must begin with the real path and a
    // colon.
    EXPECT_EQ(failed.reason.message.rfind(unreadable.at(0).first + ": ", 0), 0u);
    EXPECT_EQ(unreadable.size(), 1u);
}

TEST_F(ListDirectoryTest, ANameThatExistsAsTypedIsThatFileAlone) {
    m_tmp.WriteFile("Data/README.md", "1");
    m_tmp.WriteFile("Data/readme.md", "22");
    m_tmp.WriteFile("Data/ReadMe.MD", "333");
    m_tmp.WriteFile("Data/Sub/readme.md", "4444");
    m_tmp.WriteFile("Data/Sub/README.MD", "55555");
    m_tmp.WriteFile("Data/Other/ReadMe.md", "666666");

    // For "README.md" at the top, the exact name exists and shuts out its two variants. Sub holds
    // readme.md and README.MD, neither of them exact, so both are listed. Files in one folder come
    // in byte order: README.md, ReadMe.MD, readme.md, since 'E' sorts before 'e' and 'R' before
    // 'r'.
    const struct {
        std::string_view name;
        std::string spec;
        bool includeSubs;
        std::vector<std::string> paths;
    } cases[] = {
        {"exact name", "Data/README.md", false, {"Data/README.md"}},
        {"exact name at every depth, folded where nothing has it",
         "Data/README.md",
         true,
         {"Data/README.md", "Data/Other/ReadMe.md", "Data/Sub/README.MD", "Data/Sub/readme.md"}},
        {"no exact name: every case",
         "Data/readME.md",
         false,
         {"Data/README.md", "Data/ReadMe.MD", "Data/readme.md"}},
        {"a pattern folds case",
         "Data/readme.*",
         false,
         {"Data/README.md", "Data/ReadMe.MD", "Data/readme.md"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, so the paths of the one before must go. The other
        // lists keep growing and are not looked at here.
        m_recorder.paths.clear();
        EXPECT_EQ(Dir(m_tmp.Join(c.spec), c.includeSubs), WalkEnd::kFinished);
        std::vector<std::string> expected;
        for (const std::string& path : c.paths)
            expected.push_back(m_tmp.Join(path));
        EXPECT_EQ(m_recorder.paths, expected);
    }
}

TEST_F(ListDirectoryTest, TakesOffOnlyTheLeadingCaption) {
    // A subfolder path that repeats the listed folder's whole text below it.
    const std::string repeated = "s" + m_tmp.path() + "/d/";
    // If the temporary folder were /t/X, the file would be /t/X/d/s/t/X/d/f.txt. Taking "/t/X/d/"
    // off the front leaves "s/t/X/d/f.txt"; taking it off wherever it occurs would leave "sf.txt".
    m_tmp.WriteFile("d/" + repeated + "f.txt", "x");

    EXPECT_EQ(Dir(m_tmp.Join("d/*.txt"), true), WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{repeated + "f.txt\t00000001"}));
}

TEST_F(ListDirectoryTest, DoesNotFollowFolderLinksIntoALoop) {
    m_tmp.WriteFile("Data/a.txt", "x");
    m_tmp.WriteFile("Data/Sub/b.txt", "x");
    // Both links lead back to Data: "up" by its full path, "self" through ".", which is resolved
    // from the folder holding the link. Following them would list a.txt again as self/a.txt, and
    // so on down.
    std::filesystem::create_directory_symlink(m_tmp.Join("Data"), m_tmp.Join("Data/Sub/up"));
    std::filesystem::create_directory_symlink(".", m_tmp.Join("Data/self"));

    EXPECT_EQ(Dir(m_tmp.Join("Data/*.txt"), true), WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines,
              (std::vector<std::string>{"a.txt\t00000001", "Sub/b.txt\t00000001"}));
    ExpectBusyOnce();
}

TEST_F(ListDirectoryTest, FileVanishingDuringTheWalkEndsIt) {
    m_tmp.WriteFile("Data/a.txt", "x");
    const std::string b = m_tmp.WriteFile("Data/b.txt", "x");
    m_tmp.WriteFile("Data/c.txt", "x");
    // Event 1 belongs to a.txt and event 2 to b.txt, so the file goes away after its name was
    // found but before its length is read.
    m_recorder.onEvent = [&](int event) {
        if (event == 2) {  // just before b.txt's entry is read
            EXPECT_TRUE(platform::DeleteFile(b).ok());
        }
    };

    // Unlike an unreadable subfolder, a file that cannot be looked up ends the walk. It counts as
    // failed although a.txt is already listed, and c.txt gets neither a line nor an event.
    EXPECT_EQ(Dir(m_tmp.Join("Data/*.txt"), false), WalkEnd::kFailed);
    EXPECT_EQ(m_reason.code, ENOENT);
    EXPECT_EQ(m_reason.message, b + ": " + std::strerror(ENOENT));

    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{"a.txt\t00000001"}));
    EXPECT_EQ(m_recorder.events, 2);
    ExpectBusyOnce();
}

TEST_F(ListDirectoryTest, WithoutLengthsAFileIsKnownByItsEntryAlone) {
    m_tmp.WriteFile("Data/a.txt", "xyz");
    const std::string b = m_tmp.WriteFile("Data/b.txt", "x");
    m_recorder.onEvent = [&](int event) {
        if (event == 2)
            std::filesystem::remove(b);
    };
    const DirSelection s = PrepareDirCommand(m_tmp.Join("Data/*.txt"), m_tmp.path());
    ListingOptions options{false, s.dirCaption};
    // Without lengths the walk has no need to look at the file itself, so the removed b.txt is
    // still listed. The zero length means "not read": a.txt holds three bytes and shows 00000000
    // too.
    options.readLengths = false;

    // The caller learns of the vanished file when it opens it; the walk goes on.
    EXPECT_EQ(ListDirectory(s.spec, options, m_recorder, m_recorder).end, WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{"a.txt\t00000000", "b.txt\t00000000"}));
    EXPECT_EQ(m_recorder.paths.back(), b);
}

TEST_F(ListDirectoryTest, FoldersTheCallerLeavesOutAreNotRead) {
    m_tmp.WriteFile("Data/a.txt", "x");
    m_tmp.WriteFile("Data/Old/o.txt", "x");
    m_tmp.WriteFile("Data/Old/Deeper/d.txt", "x");
    m_tmp.WriteFile("Data/keep/k.txt", "x");
    m_tmp.WriteFile("Data/keep/OLD/x.txt", "x");
    std::vector<std::pair<std::string, std::string>> asked;
    const DirSelection s = PrepareDirCommand(m_tmp.Join("Data/*.txt"), m_tmp.path());
    ListingOptions options{true, s.dirCaption};
    // The folder arrives in two forms: relative to the listed one with a final separator, and as a
    // real path without one. The test on the ending relies on that separator.
    options.skipFolder = [&](const std::string& relDir, const std::string& realPath) {
        asked.emplace_back(relDir, realPath);
        return core::LowerCaseAscii(relDir).ends_with("old/");
    };

    // Folders left out on request do not make the walk incomplete.
    EXPECT_EQ(ListDirectory(s.spec, options, m_recorder, m_recorder).end, WalkEnd::kFinished);

    EXPECT_EQ(m_recorder.lines,
              (std::vector<std::string>{"a.txt\t00000001", "keep/k.txt\t00000001"}));
    // Asked once before each folder would be entered, in the walk's order; nothing below a
    // folder left out is asked about.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                         {"Old/", m_tmp.Join("Data/Old")},
                         {"keep/", m_tmp.Join("Data/keep")},
                         {"keep/OLD/", m_tmp.Join("Data/keep/OLD")}}));
    ExpectBusyOnce();
}

TEST_F(ListDirectoryTest, ReadAheadThreadsChangeNothingOfWhatTheWalkShows) {
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            for (int k = 0; k < 4; ++k) {
                // Lengths run from 0 to 13 bytes with i + j + k, so a length that ended up with
                // the wrong file would change the lines.
                m_tmp.WriteFile("Data/d" + std::to_string(i) + "/e" + std::to_string(j) + "/f" +
                                    std::to_string(k) + ".txt",
                                std::string(static_cast<size_t>(i + j + k), 'x'));
            }
        }
        m_tmp.WriteFile("Data/g" + std::to_string(i) + ".txt", "x");
    }
    m_tmp.WriteFile("Data/d2/skip/s.txt", "x");
    // Gives the walk an unreadable folder, so that the reports and the final result are compared
    // as well as the files.
    const testing::DeepFolder deep(m_tmp.MakeDir("Data/d3"), "Deep", "x");
    const DirSelection s = PrepareDirCommand(m_tmp.Join("Data/*.txt"), m_tmp.path());

    struct Seen {
        std::vector<std::string> lines;
        std::vector<std::string> paths;
        std::vector<std::string> unreadable;
        int events = 0;
        WalkEnd end = WalkEnd::kFinished;
    };
    auto walk = [&](unsigned threads, int cancelAt) {
        // A new recorder for each run, because the event count must start from zero for cancelAt
        // to mean the same point.
        Recorder recorder;
        recorder.cancelAtEvent = cancelAt;
        Seen seen;
        ListingOptions options{true, s.dirCaption};
        options.readAheadThreads = threads;
        options.skipFolder = [](const std::string& relDir, const std::string&) {
            return relDir.ends_with("skip/");
        };
        // Adds to the vector without a lock, so this callback must not run on several threads at
        // once.
        options.onUnreadable = [&](const std::string& realPath, const Error&) {
            seen.unreadable.push_back(realPath);
        };
        seen.end = ListDirectory(s.spec, options, recorder, recorder).end;
        seen.lines = recorder.lines;
        seen.paths = recorder.paths;
        seen.events = recorder.events;
        return seen;
    };
    // 0 never cancels; 40 and 200 stop the walk at an early and a later point, when files may
    // already have been read ahead that must not be shown.
    for (const int cancelAt : {0, 40, 200}) {
        SCOPED_TRACE(cancelAt);
        const Seen alone = walk(0, cancelAt);
        // The walk without threads is the yardstick. Uncancelled, it ends incomplete because of
        // the folder under d3 that is too deep to read.
        EXPECT_EQ(alone.end, cancelAt == 0 ? WalkEnd::kIncomplete : WalkEnd::kCancelled);
        if (cancelAt == 0) {
            // 6 × 6 × 4 = 144 files in the e folders plus the six g files; s.txt lies in the
            // skipped folder.
            EXPECT_EQ(alone.lines.size(), 150u);
        } else {
            EXPECT_LT(alone.lines.size(), 150u);
        }
        // Repeated because thread timing differs from run to run, and a wrong order might not
        // appear the first time.
        for (int round = 0; round < 5; ++round) {
            const Seen ahead = walk(4, cancelAt);
            EXPECT_EQ(ahead.end, alone.end);
            EXPECT_EQ(ahead.lines, alone.lines);
            EXPECT_EQ(ahead.paths, alone.paths);
            EXPECT_EQ(ahead.unreadable, alone.unreadable);
            // Reading ahead must not ask KeepGoing on its own account, or a cancel would fall on a
            // different entry.
            EXPECT_EQ(ahead.events, alone.events);
        }
    }
}

class ListDirectoryCancelTest : public ListDirectoryTest {
  protected:
    void SetUp() override {
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                for (int k = 0; k < 8; ++k) {
                    m_tmp.WriteFile("Tree/d" + std::to_string(i) + "/e" + std::to_string(j) + "/f" +
                                        std::to_string(k) + ".txt",
                                    "x");
                }
            }
        }
    }
};

TEST_F(ListDirectoryCancelTest, CancelEndsTheWholeWalkAndKeepsTheLinesSoFar) {
    // The complete walk gets its own recorder, which leaves m_recorder with one walk for the busy
    // check at the end.
    Recorder full;
    const DirSelection s = PrepareDirCommand(m_tmp.Join("Tree/*.txt"), m_tmp.path());
    ASSERT_EQ(ListDirectory(s.spec, {true, s.dirCaption}, full, full).end, WalkEnd::kFinished);
    ASSERT_EQ(full.lines.size(), 512u);

    // Well inside the walk: 8 + 64 folder entries and 64 × 16 events for the files, met once in
    // each of two enumerations, make 1096 in total. For the same reason 300 events give far fewer
    // than 300 lines.
    m_recorder.cancelAtEvent = 300;
    EXPECT_EQ(Dir(m_tmp.Join("Tree/*.txt"), true), WalkEnd::kCancelled);

    EXPECT_EQ(m_recorder.events, 300);  // nothing more is read after the cancel is seen
    ASSERT_GT(m_recorder.lines.size(), 100u);
    // Has to stop the test on failure: std::equal takes no end for the second range and would read
    // past it if the cancelled walk had more lines.
    ASSERT_LT(m_recorder.lines.size(), full.lines.size());
    EXPECT_TRUE(std::equal(m_recorder.lines.begin(), m_recorder.lines.end(), full.lines.begin()));
    ExpectBusyOnce();
}

}  // namespace
}  // namespace zentrask::listing
