// Files that are not what the run expects: read-only, unreadable, a folder under a file's name,
// gone or cut short after the listing, swapped for a link while the run goes on, and two runs in
// the same tree at once. Each file keeps its old bytes or gets its new ones, the others are
// still processed, and every failure is named on standard error with exit status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "fault_support.h"
#include "programs.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

// Root passes every permission check; permission cases run the program as "nobody" then.
ChildOptions AsOrdinaryUser(const testing::TempDir& dir) {
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};
    if (::geteuid() == 0) {
        OpenToEveryone(dir.path());
        options.user = NobodyUser();
        options.group = NobodyGroup();
    }
    return options;
}

// The lines of an error output, less the closing count and those that hold allowed.
std::string LinesWithout(const std::string& err, const std::string& allowed) {
    std::string rest;
    size_t start = 0;
    for (size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = err.substr(start, end - start);
        if (line.find(allowed) == std::string::npos && line.find(" hits in ") == std::string::npos)
            rest += line + "\n";
    }
    return rest;
}

class BadFiles : public ::testing::TestWithParam<Program> {
  protected:
    std::vector<std::string> Command(const std::string& tree,
                                     const std::vector<TrackedFile>& files) {
        return GetParam().command(tree, files);
    }
};

TEST_P(BadFiles, PermissionsRefusedLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        mode_t mode;
    };
    for (const Case& c : {Case{"read-only file", 0444}, Case{"file without read permission", 0200},
                          Case{"file without any permission", 0000}}) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string tree = dir.MakeDir("tree");
        const auto files = MakeTree(tree, 3, 4096, 21);
        const ChildOptions options = AsOrdinaryUser(dir);
        if (options.user)
            GiveTreeTo(tree, *options.user, *options.group);
        ASSERT_EQ(::chmod(files[0].path.c_str(), c.mode), 0);

        const Finished finished = RunToEnd(Command(tree, files), options);
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_TRUE(Mentions(finished.err, files[0].path)) << finished.err;
        EXPECT_TRUE(testing::ReadFileBytes(files[0].path) == files[0].before) << "the refused file";
        EXPECT_TRUE(testing::ReadFileBytes(files[1].path) == files[1].after) << "the next file";
        struct stat st {};
        ASSERT_EQ(::stat(files[0].path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "the file's permissions stay";
    }
}

// A read-only file system refuses even root: no new file beside the old one, no copy over it.
TEST_P(BadFiles, ReadOnlyFileSystemRefusesEvenRoot) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 3, 4096, 27);
    const ReadOnlyMount readOnly(tree);
    if (!readOnly.ok())
        GTEST_SKIP() << readOnly.why();
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    const Finished finished = RunToEnd(Command(tree, files), options);
    EXPECT_EQ(finished.exitCode, 2);
    for (const auto& file : files) {
        if (file.before != file.after) {
            EXPECT_TRUE(Mentions(finished.err, file.path)) << finished.err;
        }
    }
    const TreeState state = CheckTree(files);
    EXPECT_TRUE(state.broken.empty()) << state.broken.front();
    EXPECT_EQ(state.oldFiles, FilesWithHits(files));
}

class ListedFiles : public BadFiles {};

TEST_P(ListedFiles, NamesThatNoLongerHoldTheListedFile) {
    struct Case {
        const char* name;
        void (*change)(const std::string& path);
    };
    const Case cases[] = {
        {"deleted after the listing", [](const std::string& path) { std::remove(path.c_str()); }},
        {"a folder under the file's name",
         [](const std::string& path) {
             std::remove(path.c_str());
             std::filesystem::create_directory(path);
         }},
        {"a dangling link under the file's name",
         [](const std::string& path) {
             std::remove(path.c_str());
             std::filesystem::create_symlink(path + ".gone", path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string tree = dir.MakeDir("tree");
        const auto files = MakeTree(tree, 3, 4096, 22);
        c.change(files[0].path);
        ChildOptions options;
        options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

        const Finished finished = RunToEnd(Command(tree, files), options);
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_TRUE(Mentions(finished.err, files[0].path)) << finished.err;
        EXPECT_TRUE(testing::ReadFileBytes(files[1].path) == files[1].after) << "the next file";
        EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
    }
}

// Another program cuts a large file short while the run reads it. A read that races with the cut
// can return zeros where the cut-off bytes were, so only a length check against the file as it
// is at the end (not as it was at the start) keeps such a mixture from being renamed in.
TEST_P(BadFiles, FileTruncatedDuringTheRun) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 1, 24 << 20, 23);
    const std::string& path = files[0].path;
    const size_t cut = files[0].before.size() / 2;
    const std::string cutBefore = files[0].before.substr(0, cut);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};
    std::mt19937 random(5);
    for (int round = 0; round < 8; ++round) {
        ResetTree(files);
        const pid_t pid = Start(Command(tree, files), options);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        Reap(pid);
        const std::string now = testing::ReadFileBytes(path);
        // The cut came after the run: the new file cut short. The cut came first: the cut
        // file, untouched or rewritten as a whole. The run renamed its new file in after the
        // cut: the complete new version (the cut is lost, as with any editor that saves).
        const bool sound = now == files[0].after.substr(0, cut) || now == cutBefore ||
                           now == ReplacedBytes(cutBefore) || now == files[0].after;
        EXPECT_TRUE(sound) << "round " << round << ": " << now.size() << " bytes; old "
                           << files[0].before.size() << ", new " << files[0].after.size()
                           << ", cut " << cut;
    }
}

// The listed file is swapped for a link to another file while the run reads it. The other file
// has the same length and the same hits, so a length check alone cannot tell them apart: only
// a run that checks it still writes the file it read keeps the listed file's new bytes out of
// the other one.
TEST_P(BadFiles, FileReplacedByALinkDuringTheRun) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 1, 16 << 20, 24);
    std::string twin = files[0].before;
    const size_t changed = twin.find_first_not_of("QZXWqzxw");
    twin[changed] = twin[changed] == '.' ? ',' : '.';
    const std::string outsidePath = dir.MakeDir("outside") + "/twin.dat";
    const std::vector<TrackedFile> outside{{outsidePath, twin, ReplacedBytes(twin)}};
    const std::string& swapped = files[0].path;
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    const auto started = std::chrono::steady_clock::now();
    (void)RunToEnd(Command(tree, files), options);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();
    std::mt19937 random(6);
    for (int round = 0; round < 12; ++round) {
        std::filesystem::remove(swapped);  // the link of the last round, before writing through it
        ResetTree(files);
        ResetTree(outside);
        const pid_t pid = Start(Command(tree, files), options);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (runTime + 1)));
        // The run may rename its new file in between the removal and the link: then the swap
        // comes after the run's, as another program's would.
        std::error_code linked;
        do {
            std::filesystem::remove(swapped);
            std::filesystem::create_symlink(outsidePath, swapped, linked);
        } while (linked == std::errc::file_exists);
        EXPECT_FALSE(linked) << linked.message();
        Reap(pid);
        const TreeState state = CheckTree(outside);
        EXPECT_TRUE(state.broken.empty()) << "round " << round << ", the linked file: "
                                          << (testing::ReadFileBytes(outsidePath) == files[0].after
                                                  ? "holds the listed file's new bytes"
                                                  : state.broken.front());
    }
}

TEST_P(BadFiles, TwoRunsInTheSameTreeAtOnce) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 60, 64 * 1024, 26, true);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};
    for (int round = 0; round < 5; ++round) {
        ResetTree(files);
        Finished first;
        std::thread other([&] { first = RunToEnd(Command(tree, files), options); });
        const Finished second = RunToEnd(Command(tree, files), options);
        other.join();
        // A file the other run rewrote while this one read it fails this run's length check
        // and is left to the other: that is the only error there may be. A shared temporary
        // file would show as a failed copy or open.
        for (const Finished* run : {static_cast<const Finished*>(&first), &second}) {
            EXPECT_NE(run->exitCode, -1) << "killed by signal " << run->signal;
            EXPECT_EQ(LinesWithout(run->err, "Cannot replace! ERROR in file lengths"), "")
                << run->err;
        }
        const TreeState state = CheckTree(files);
        EXPECT_TRUE(state.broken.empty()) << state.broken.front();
        EXPECT_EQ(state.newFiles, FilesWithHits(files));
        EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, BadFiles, ::testing::ValuesIn(ReplacePrograms()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Programs, ListedFiles,
                         ::testing::ValuesIn(ProgramsThat(&Program::takesFileList)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zentrask::reliability
