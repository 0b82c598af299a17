// Joining paths and the program's own places.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zentrask::platform {
namespace {

// Checks path joining against exact strings, then what counts as a separator, then two lookups
// against the running process. Slashes on both sides of the joint shrink to one, so "/data//" with
// "/a.txt" gives "/data/a.txt". An empty folder adds no slash, while an empty name still leaves
// "/data/".
TEST(JoinPath, ExactlyOneSeparatorBetween) {
    const struct {
        std::string_view dir;
        std::string_view name;
        std::string joined;
    } cases[] = {
        {"/data", "a.txt", "/data/a.txt"},
        {"/data/", "a.txt", "/data/a.txt"},
        {"/data//", "/a.txt", "/data/a.txt"},
        {"/", "a.txt", "/a.txt"},
        {"", "a.txt", "a.txt"},
        {"rel", "sub/a", "rel/sub/a"},
        {"/data", "", "/data/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " + " + std::string(c.name));
        EXPECT_EQ(JoinPath(c.dir, c.name), c.joined);
    }
    EXPECT_TRUE(IsSeparator('/'));
    EXPECT_FALSE(IsSeparator('\\'));
    EXPECT_FALSE(IsSeparator(':'));
}

TEST(ProgramPlaces, ProgramFolderHoldsThisTestAndCurrentDirectoryIsTheProcesses) {
    // This holds only while the test binary is named platform_test.
    EXPECT_TRUE(std::filesystem::exists(JoinPath(ProgramFolder(), "platform_test")));
    EXPECT_EQ(CurrentDirectory(), std::filesystem::current_path().string());
}

}  // namespace
}  // namespace zentrask::platform
