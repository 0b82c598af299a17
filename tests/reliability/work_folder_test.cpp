// The work folder, where the new bytes go when the searched file's folder takes no new file:
// missing (created, private), read-only, a link, or another user's. A folder that cannot be
// trusted or written is refused with a message, and the file keeps its old bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fault_support.h"
#include "programs.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

class WorkFolder : public ::testing::TestWithParam<Program> {};

TEST_P(WorkFolder, FallbackThroughTheWorkFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: a folder closed to the program and a user to own things";
    struct Case {
        const char* name;
        void (*prepare)(const testing::TempDir& dir, const std::string& work);
        bool rewritten;  ///< the run gets its new bytes into the file
    };
    const Case cases[] = {
        {"missing: created", [](const testing::TempDir&, const std::string&) {}, true},
        {"read-only",
         [](const testing::TempDir&, const std::string& work) {
             std::filesystem::create_directory(work);
             GiveTreeTo(work, NobodyUser(), NobodyGroup());
             ::chmod(work.c_str(), 0500);
         },
         false},
        {"a link to a folder of the user's",
         [](const testing::TempDir& dir, const std::string& work) {
             const std::string real = dir.MakeDir("real-work");
             GiveTreeTo(real, NobodyUser(), NobodyGroup());
             ::chmod(real.c_str(), 0700);
             std::filesystem::create_directory_symlink(real, work);
         },
         false},
        {"owned by another user",
         [](const testing::TempDir&, const std::string& work) {
             std::filesystem::create_directory(work);
             GiveTreeTo(work, 4242, 4242);
             ::chmod(work.c_str(), 0777);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        OpenToEveryone(dir.path());
        // The folder is root's and closed to nobody; the file in it is nobody's to write.
        const std::string tree = dir.MakeDir("tree");
        const auto files = MakeTree(tree, 1, 8192, 31);
        GiveTreeTo(tree, NobodyUser(), NobodyGroup());
        ASSERT_EQ(::lchown(tree.c_str(), 0, 0), 0);
        // The user's own home, where a missing work folder can be made.
        const std::string home = dir.MakeDir("home");
        GiveTreeTo(home, NobodyUser(), NobodyGroup());
        const std::string work = home + "/work";
        c.prepare(dir, work);
        ChildOptions options;
        options.user = NobodyUser();
        options.group = NobodyGroup();
        options.environment = {"ZENTRASK_WORKDIR=" + work};

        const Finished finished = RunToEnd(GetParam().command(tree, files), options);
        const std::string now = testing::ReadFileBytes(files[0].path);
        if (c.rewritten) {
            EXPECT_EQ(finished.exitCode, 0) << finished.err;
            EXPECT_TRUE(now == files[0].after) << now.size() << " bytes, not the new ones";
            struct stat st {};
            ASSERT_EQ(::lstat(work.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u) << "the work folder is private";
        } else {
            EXPECT_EQ(finished.exitCode, 2) << finished.err;
            EXPECT_TRUE(now == files[0].before) << now.size() << " bytes, not the old ones";
            EXPECT_TRUE(Mentions(finished.err, files[0].path)) << finished.err;
        }
        EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WorkFolder,
                         ::testing::ValuesIn(ProgramsThat(&Program::usesWorkFolder)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zentrask::reliability
