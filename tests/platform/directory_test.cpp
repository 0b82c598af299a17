// Listing folders on real files: hidden names, kinds of entries, links, and typed paths.
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace zentrask::platform {
namespace {

using testing::TempDir;

std::string Describe(const Result<std::vector<DirEntry>>& listed) {
    if (!listed)
        return "error: " + listed.error().message;
    std::string text;
    for (const DirEntry& entry : *listed)
        text += entry.name + (entry.isDirectory ? "/ " : " ");
    return text;
}

// The entries of dir as a walk reads them: the folder opened, then listed.
std::string Listed(const std::string& dir, std::string_view pattern, EntryKinds kinds,
                   const EntryRules& rules = {}) {
    auto folder = OpenFolder::Open(dir);
    if (!folder)
        return "error: " + folder.error().message;
    return Describe(folder->Entries(pattern, kinds, rules));
}

class FolderEntriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir.WriteFile("b.txt", "");
        m_dir.WriteFile("A.txt", "");
        m_dir.WriteFile("a.txt", "");
        m_dir.WriteFile("README", "");
        m_dir.WriteFile(".hidden.txt", "");
        m_dir.WriteFile(".git/config", "");
        m_dir.WriteFile("Sub/deep/x.txt", "");
        // Link targets are taken from the folder that holds the link. The four lead to a file, to
        // a folder, back to this very folder, and to nothing; a walk that entered loop would come
        // round to the same entries again.
        ASSERT_EQ(::symlink("b.txt", m_dir.Join("link.txt").c_str()), 0);
        ASSERT_EQ(::symlink("Sub", m_dir.Join("sublink").c_str()), 0);
        ASSERT_EQ(::symlink(".", m_dir.Join("loop").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", m_dir.Join("dangling.txt").c_str()), 0);
        // The pipe's name ends in .txt, so patterns match it and its kind alone can keep it out.
        ASSERT_EQ(::mkfifo(m_dir.Join("pipe.txt").c_str(), 0600), 0);
    }
    TempDir m_dir;
};

TEST_F(FolderEntriesTest, FilesOnlyMatchingThePattern) {
    // Matching ignores case, while the order goes by bytes: 'A' (0x41) comes before 'a' (0x61).
    EXPECT_EQ(Listed(m_dir.path(), "*.TXT", EntryKinds::kFilesOnly), "A.txt a.txt b.txt link.txt ");
    // README has no dot and is still listed, so "*.*" takes any name here and does not ask for an
    // extension.
    EXPECT_EQ(Listed(m_dir.path(), "*.*", EntryKinds::kFilesOnly),
              "A.txt README a.txt b.txt link.txt ");
}

TEST_F(FolderEntriesTest, DirectoriesButNoLinkedOnesSoNoLoop) {
    // With the default rules a link to a file is listed, but sublink and loop are not, and neither
    // is the hidden .git.
    EXPECT_EQ(Listed(m_dir.path(), "*.*", EntryKinds::kFilesAndDirectories),
              "A.txt README Sub/ a.txt b.txt link.txt ");
    EXPECT_EQ(Listed(m_dir.Join("Sub"), "*", EntryKinds::kFilesAndDirectories), "deep/ ");
    EXPECT_EQ(Listed(m_dir.Join("Sub/deep"), "*", EntryKinds::kFilesOnly), "x.txt ");
}

TEST_F(FolderEntriesTest, OneReadGivesMatchingFilesAndEveryDirectory) {
    m_dir.WriteFile("Sub/deep/y.bin", "");
    // The pattern is applied to files alone here: README drops out, while Sub stays although it
    // does not match.
    EXPECT_EQ(Listed(m_dir.path(), "*.TXT", EntryKinds::kMatchingFilesAndAllDirectories),
              "A.txt Sub/ a.txt b.txt link.txt ");
    EXPECT_EQ(Listed(m_dir.Join("Sub/deep"), "*.bin", EntryKinds::kMatchingFilesAndAllDirectories),
              "y.bin ");
}

TEST_F(FolderEntriesTest, RulesTakeHiddenNamesAndLinksAsAsked) {
    using Links = EntryRules::Links;
    // The rules of a row are, in order: take hidden names, which links to take, and take a file
    // whose exact name is the pattern even if the first two would leave it out. The pipe appears
    // in no row.
    struct Case {
        const char* name;
        const char* pattern;
        EntryRules rules;
        const char* listed;
    };
    const Case cases[] = {
        {"hidden names",
         "*",
         {true, Links::kToFiles, false},
         ".git/ .hidden.txt A.txt README Sub/ a.txt b.txt link.txt "},
        {"no links", "*", {false, Links::kNone, false}, "A.txt README Sub/ a.txt b.txt "},
        {"every link but a dangling one",
         "*",
         {false, Links::kAll, false},
         "A.txt README Sub/ a.txt b.txt link.txt loop/ sublink/ "},
        {"a hidden name typed out", ".hidden.txt", {false, Links::kNone, true}, ".hidden.txt "},
        {"a link typed out", "link.txt", {false, Links::kNone, true}, "link.txt "},
        {"a link to a folder typed out is no file", "sublink", {false, Links::kNone, true}, ""},
        {"typed out, but not taken", ".hidden.txt", {false, Links::kNone, false}, ""},
    };
    // Directories are asked for as well, but in this mode they must match the pattern too, so the
    // rows with a typed name list no Sub/.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Listed(m_dir.path(), c.pattern, EntryKinds::kFilesAndDirectories, c.rules),
                  c.listed);
    }
}

TEST_F(FolderEntriesTest, AnOpenFolderReadsLengthsOfItsFilesNow) {
    m_dir.WriteFile("five.txt", "12345");
    auto folder = OpenFolder::Open(m_dir.path());
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(Describe(folder->Entries("f*", EntryKinds::kFilesOnly)), "five.txt ");
    EXPECT_EQ(folder->Facts("five.txt")->length, 5);
    // The folder was opened and listed before this write, so a length of 7 can come only from
    // asking the file again.
    m_dir.WriteFile("b.txt", "1234567");
    EXPECT_EQ(folder->Facts("link.txt")->length, 7);  // the file the link points to, as it is now
    EXPECT_EQ(folder->Facts("link.txt")->inode, folder->Facts("b.txt")->inode);
    // A second hard link raises the link count of the one file to 2, under either name.
    ASSERT_EQ(::link(m_dir.Join("b.txt").c_str(), m_dir.Join("b2.txt").c_str()), 0);
    EXPECT_EQ(folder->Facts("b.txt")->links, 2u);
    EXPECT_EQ(folder->Facts("b.txt")->device, folder->Facts("b2.txt")->device);
    // Sub exists, but facts are given for files, so a folder is refused.
    EXPECT_EQ(folder->Facts("Sub").error().code, EISDIR);
    // A name listed earlier is no promise: once the file is gone, asking for its facts is an
    // error.
    ASSERT_EQ(::unlink(m_dir.Join("five.txt").c_str()), 0);
    EXPECT_EQ(folder->Facts("five.txt").error().code, ENOENT);
    // Read again, the folder gives what it holds now.
    EXPECT_EQ(Describe(folder->Entries("f*", EntryKinds::kFilesOnly)), "");
    EXPECT_EQ(OpenFolder::Open(m_dir.Join("missing")).error().code, ENOENT);
}

TEST_F(FolderEntriesTest, FailuresCarryTheSystemText) {
    const auto missing = OpenFolder::Open(m_dir.Join("missing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(missing.error().message, std::strerror(ENOENT));
    EXPECT_EQ(OpenFolder::Open(m_dir.Join("b.txt")).error().message, std::strerror(ENOTDIR));
}

TEST(FileSystemQueries, KindsAndCreatingFolders) {
    TempDir dir;
    const std::string file = dir.WriteFile("f", "");
    EXPECT_TRUE(IsRegularFile(file));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_TRUE(IsDirectory(dir.path()));
    EXPECT_FALSE(IsRegularFile(dir.path()));
    EXPECT_FALSE(IsRegularFile(dir.Join("missing")));
    // Missing parents are made on the way, and a trailing slash does no harm.
    EXPECT_TRUE(CreateDirectories(dir.Join("p/q/r/")).ok());
    EXPECT_TRUE(IsDirectory(dir.Join("p/q/r")));
    struct stat st {};
    ASSERT_EQ(::stat(dir.Join("p/q").c_str(), &st), 0);
    // The folder checked is one made in passing, not the last one, so parents too are open to
    // their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A folder that is already there counts as success.
    EXPECT_TRUE(CreateDirectories(dir.Join("p/q/r")).ok());
    EXPECT_EQ(CreateDirectories(file + "/sub/deeper").error().message, std::strerror(ENOTDIR));
}

TEST(ResolveCaseInsensitive, FindsTheEntryALowerCasedPathNames) {
    TempDir dir;
    dir.WriteFile("Data/Sub/X.TXT", "");
    dir.WriteFile("Data/Sub/x.txt", "");
    dir.WriteFile("Data/Sub/Only.Bin", "");
    dir.WriteFile("Mixed/empty.txt", "");
    dir.WriteFile("MIXED/deep.txt", "");
    dir.WriteFile(".Config/z.ini", "");
    const struct {
        std::string_view name;
        std::string typed;
        std::string resolved;
    } cases[] = {
        {"exact stays", "Data/Sub/X.TXT", "Data/Sub/X.TXT"},
        {"exact preferred", "data/sub/x.txt", "Data/Sub/x.txt"},
        {"other case found", "data/sub/only.bin", "Data/Sub/Only.Bin"},
        {"folder", "data/sub/", "Data/Sub/"},
        {"backs out of a dead end", "mixed/deep.txt", "MIXED/deep.txt"},
        {"first in byte order", "mixed/empty.txt", "Mixed/empty.txt"},
        {"hidden names too", ".config/Z.INI", ".Config/z.ini"},
        {"missing stays as typed", "data/nothing/x.txt", "data/nothing/x.txt"},
    };
    // Mixed holds just empty.txt and MIXED just deep.txt, so whichever folder is tried first for
    // "mixed", one of those two rows has to go back and try the other. A path that cannot be found
    // comes back wholly as typed: "data" is not turned into "Data" on the way to a missing file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveCaseInsensitive(dir.Join(c.typed)), dir.Join(c.resolved));
    }
    // Declared after dir, so it is destroyed before the folder it refers to.
    const testing::CurrentDirectoryScope here(dir.path());
    EXPECT_EQ(ResolveCaseInsensitive("data/sub/only.bin"), "Data/Sub/Only.Bin");
    // Dot components stay where they are, and a relative path stays relative; just the names
    // between them take their real case.
    EXPECT_EQ(ResolveCaseInsensitive("./data/../data/sub"), "./Data/../Data/Sub");
}

}  // namespace
}  // namespace zentrask::platform
