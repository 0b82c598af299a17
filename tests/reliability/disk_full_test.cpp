// The disk filling while a replace run writes: through the file size limit of a child process,
// and on a small file system of the test's own. Every file keeps its old bytes, the temporary
// file goes, and the error names the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fault_support.h"
#include "programs.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

// Fills the file system that holds folder up to its last byte.
void FillUp(const std::string& folder) {
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()))
        filler.flush();
}

// The run ends normally with status 2, names each file it could not rewrite, and says why in
// the system's words (reason).
void ExpectFailureNamed(const Finished& finished, const std::vector<TrackedFile>& files,
                        int reason) {
    EXPECT_EQ(finished.exitCode, 2) << finished.err;
    EXPECT_NE(finished.err.find(std::strerror(reason)), std::string::npos) << finished.err;
    for (const auto& file : files) {
        if (file.before != file.after) {
            EXPECT_TRUE(Mentions(finished.err, file.path))
                << "no message names " << file.path << ":\n"
                << finished.err;
        }
    }
}

class DiskFull : public ::testing::TestWithParam<Program> {};

TEST_P(DiskFull, SizeLimitStopsTheGrowingNewFile) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 6, 200 * 1024, 3);
    // Every replacement makes its file one byte longer: the old length fits, the new one not.
    size_t limit = SIZE_MAX;
    for (const auto& file : files)
        limit = std::min(limit, file.after.size() - 1);
    ChildOptions options;
    options.fileSizeLimit = limit;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    const Finished finished = RunToEnd(GetParam().command(tree, files), options);
    ExpectFailureNamed(finished, files, EFBIG);
    const TreeState state = CheckTree(files);
    EXPECT_TRUE(state.broken.empty()) << state.broken.front();
    EXPECT_EQ(state.oldFiles, FilesWithHits(files));
    EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
}

// A write refused in the middle of a large new file (past the first buffer) fails the length
// check; the message keeps its words and adds the system's reason.
TEST_P(DiskFull, RefusedWriteMidFileSaysWhy) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 1, 3 << 20, 4);
    ChildOptions options;
    options.fileSizeLimit = 2 << 20;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    const Finished finished = RunToEnd(GetParam().command(tree, files), options);
    ExpectFailureNamed(finished, files, EFBIG);
    EXPECT_NE(finished.err.find("Cannot replace! ERROR in file lengths for " + files[0].path),
              std::string::npos)
        << finished.err;
    EXPECT_EQ(CheckTree(files).oldFiles, 1);
    EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
}

TEST_P(DiskFull, FullFileSystemStopsTheNewFile) {
    testing::TempDir dir;
    const std::string small = dir.MakeDir("small");
    const SmallFileSystem mounted(small, 1 << 20);
    if (!mounted.ok())
        GTEST_SKIP() << mounted.why();
    const auto files = MakeTree(small, 1, 600 * 1024, 5);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    const Finished finished = RunToEnd(GetParam().command(small, files), options);
    ExpectFailureNamed(finished, files, ENOSPC);
    const TreeState state = CheckTree(files);
    EXPECT_TRUE(state.broken.empty()) << state.broken.front();
    EXPECT_EQ(HiddenFiles(small), std::vector<std::string>());
}

// A folder that takes no new file sends the new bytes through the work folder and a copy back
// over the file; the copy back must not be what destroys the file when the disk is full.
class DiskFullThroughTheWorkFolder : public ::testing::TestWithParam<Program> {};

TEST_P(DiskFullThroughTheWorkFolder, FullFileSystemDuringTheCopyBack) {
    testing::TempDir dir;
    OpenToEveryone(dir.path());
    const std::string small = dir.MakeDir("small");
    const SmallFileSystem mounted(small, 1 << 20);
    if (!mounted.ok())
        GTEST_SKIP() << mounted.why();
    const std::string locked = small + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    // The old bytes fill their last page of memory to the brim; the new ones need one page more
    // than the truncated file gives back.
    const auto files = MakeTree(locked, 1, 100 * 4096 - 120, 9);
    ASSERT_LE(files[0].before.size(), 100u * 4096);
    ASSERT_GT(files[0].after.size(), 100u * 4096);
    GiveTreeTo(locked, NobodyUser(), NobodyGroup());
    ASSERT_EQ(::lchown(locked.c_str(), 0, 0), 0);  // nobody may write the file, not the folder
    const std::string work = dir.MakeDir("work");
    GiveTreeTo(work, NobodyUser(), NobodyGroup());
    ::chmod(work.c_str(), 0700);
    FillUp(small);

    ChildOptions options;
    options.user = NobodyUser();
    options.group = NobodyGroup();
    options.environment = {"ZENTRASK_WORKDIR=" + work};
    const Finished finished = RunToEnd(GetParam().command(locked, files), options);
    ExpectFailureNamed(finished, files, ENOSPC);
    const TreeState state = CheckTree(files);
    EXPECT_TRUE(state.broken.empty()) << state.broken.front();
}

INSTANTIATE_TEST_SUITE_P(Programs, DiskFull, ::testing::ValuesIn(ReplacePrograms()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Programs, DiskFullThroughTheWorkFolder,
                         ::testing::ValuesIn(ProgramsThat(&Program::usesWorkFolder)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zentrask::reliability
