// Where the work folder and the replacement file live, and when the work folder is refused.
#include "platform/work_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zentrask::platform {
namespace {

using testing::TempDir;

// Sets variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
  public:
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // A null value removes the variable, while "" leaves it set but empty; the tests need both
    // states.
    void Set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change, since setenv may invalidate the pointer from
        // getenv. An empty optional means the variable was not set, which differs from set to "".
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The program's own variable wins, then the XDG folder, then HOME. An empty own variable counts as
// unset and a relative XDG path is passed over, so the last row ends at the same places as the
// "home" row. The slash at the end of "/w/" is dropped.
TEST(WorkFolder, PlacesFollowTheVariablesInOrder) {
    const struct {
        std::string_view name;
        const char* workdir;
        const char* ini;
        const char* cache;
        const char* config;
        std::string work;
        std::string iniPath;
    } cases[] = {
        {"own variables", "/w/", "/c/z.ini", "/xc", "/xg", "/w", "/c/z.ini"},
        {"xdg", nullptr, nullptr, "/xc", "/xg", "/xc/zentrask", "/xg/zentrask/zentrask.ini"},
        {"home", nullptr, nullptr, nullptr, nullptr, "/h/.cache/zentrask",
         "/h/.config/zentrask/zentrask.ini"},
        {"relative xdg ignored", "", "", "rel", "rel", "/h/.cache/zentrask",
         "/h/.config/zentrask/zentrask.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so one row's variables are put back before the next row sets its
        // own.
        ScopedEnvironment env;
        env.Set("HOME", "/h");
        env.Set("ZENTRASK_WORKDIR", c.workdir);
        env.Set("ZENTRASK_INI", c.ini);
        env.Set("XDG_CACHE_HOME", c.cache);
        env.Set("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(WorkFolderPath(), c.work);
        EXPECT_EQ(DefaultIniPath(), c.iniPath);
    }
}

TEST(WorkFolder, FilesInside) {
    EXPECT_EQ(LogFilePath("/w"), "/w/zentrask.log.txt");
    // Three digits are the least width, not a limit: 7 becomes "007" and 1234 keeps all four.
    EXPECT_EQ(DumpFilePath("/w", 7), "/w/007.xls");
    EXPECT_EQ(DumpFilePath("/w", 1234), "/w/1234.xls");
}

TEST(WorkFolder, PrepareCreatesAPrivateFolderWithItsParents) {
    TempDir dir;
    ScopedEnvironment env;
    // A value inherited from the caller would take precedence over the cache folder set next.
    env.Set("ZENTRASK_WORKDIR", nullptr);
    env.Set("XDG_CACHE_HOME", dir.Join("cache").c_str());
    auto folder = PrepareWorkFolder();
    ASSERT_TRUE(folder.ok()) << folder.error().message;
    EXPECT_EQ(*folder, dir.Join("cache/zentrask"));
    struct stat st {};
    ASSERT_EQ(::stat(folder->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The second call meets the folder made by the first and must accept it.
    EXPECT_TRUE(PrepareWorkFolder().ok());
}

TEST(WorkFolder, UntrustworthyFoldersAreRefused) {
    TempDir dir;
    ScopedEnvironment env;
    const std::string real = dir.MakeDir("real");
    // Mode 0700 makes the target acceptable in itself, so the link is the only ground for refusal.
    ASSERT_EQ(::chmod(real.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(real.c_str(), dir.Join("link").c_str()), 0);
    // With a slash at the end, a path lookup follows the link to its target, so the link is
    // noticed only if the slash is removed first.
    env.Set("ZENTRASK_WORKDIR", (dir.Join("link") + "/").c_str());
    EXPECT_EQ(PrepareWorkFolder().error().message, "The work folder is a symbolic link");

    const std::string shared = dir.MakeDir("shared");
    // Set by chmod because, unlike the mode given to mkdir, it is not reduced by the umask.
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    env.Set("ZENTRASK_WORKDIR", shared.c_str());
    EXPECT_EQ(PrepareWorkFolder().error().message, "The work folder can be written by other users");

    env.Set("ZENTRASK_WORKDIR", dir.WriteFile("file", "").c_str());
    EXPECT_EQ(PrepareWorkFolder().error().code, ENOTDIR);
}

TEST(WorkFolder, FolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    TempDir dir;
    ScopedEnvironment env;
    const std::string other = dir.MakeDir("other");
    // Private permissions leave the owner as the only reason to refuse.
    ASSERT_EQ(::chmod(other.c_str(), 0700), 0);
    ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    env.Set("ZENTRASK_WORKDIR", other.c_str());
    EXPECT_EQ(PrepareWorkFolder().error().message, "The work folder belongs to another user");
}

}  // namespace
}  // namespace zentrask::platform
