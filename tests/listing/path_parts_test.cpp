// Tests of splitting a file spec into its folder and its last component.
#include "listing/path_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrask::listing {
namespace {

TEST(PathParts, SplitSpecIntoFolderAndLastComponent) {
    const struct {
        std::string_view name;
        std::string_view spec;
        std::string fileName;
        std::string directory;
    } cases[] = {
        {"pattern in a folder", "/data/*.txt", "*.txt", "/data"},
        {"folder with final separator", "/data/", "", "/data"},
        {"pattern in the root", "/*.*", "*.*", ""},
        {"no folder", "*.txt", "*.txt", ""},
        {"deep", "/a/b/c/x.bin", "x.bin", "/a/b/c"},
        {"spaces at the ends", "  /data/*.txt  ", "*.txt", "/data"},
        {"spaces inside the folder stay", "/my dir/*.txt", "*.txt", "/my dir"},
        // The folder is the real one, however much shorter the space-free name is.
        {"spaces inside the name", "/my dir/my file.txt", "myfile.txt", "/my dir"},
        {"long name of spaces", "/set1/name with many spaces.txt", "namewithmanyspaces.txt",
         "/set1"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNamePart(c.spec), c.fileName);
        EXPECT_EQ(DirectoryPart(c.spec), c.directory);
    }
}

}  // namespace
}  // namespace zentrask::listing
