// The rewrite of a file seen from outside, with real processes: backups that keep the old file
// as it was and never write through a link, metadata carried to the new file, hard links that
// are split and said to be, standard output closed at the start, and two runs at once.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "fault_support.h"
#include "programs.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

using testing::ReadFileBytes;

Finished Batch(std::vector<std::string> arguments, const ChildOptions& options = {}) {
    arguments.insert(arguments.begin(), ZENTRASK_BATCH_PROGRAM);
    return RunToEnd(arguments, options);
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return std::string(value, static_cast<size_t>(size));
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The access ACL of a file with the owner's, one named user's, the group's and the others'
// entries, as the kernel stores it in system.posix_acl_access.
std::string AccessAcl(uid_t namedUser) {
    std::string acl;
    auto add32 = [&acl](uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        add32(id);
    };
    add32(2);  // version
    entry(0x01, 6, UINT32_MAX);
    entry(0x02, 4, namedUser);
    entry(0x04, 4, UINT32_MAX);
    entry(0x10, 4, UINT32_MAX);
    entry(0x20, 0, UINT32_MAX);
    return acl;
}

// user.* attributes need a file system that keeps them; the test's own folder is one or the
// test says why it cannot run.
bool TakesUserAttributes(const std::string& path, std::string& why) {
    if (::setxattr(path.c_str(), "user.probe", "1", 1, 0) == 0) {
        ::removexattr(path.c_str(), "user.probe");
        return true;
    }
    why = "no user.* extended attributes on this file system: " + std::string(std::strerror(errno));
    return false;
}

TEST(Backup, KeepsTheOldFilesModeAndOwnerAndReplacesALinkAtItsName) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const std::string outside = dir.WriteFile("outside.txt", "not to be touched");
    const std::string secret = dir.WriteFile("tree/secret.txt", "a QZXW b");
    const std::string linked = dir.WriteFile("tree/linked.txt", "c QZXW d");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (linked + ".bak").c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(secret.c_str(), NobodyUser(), NobodyGroup()), 0);
    }

    const Finished run = Batch({"replace", "--no-progress", "--backup", ".bak", tree, "QZXW", "x"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(secret), "a x b");
    EXPECT_EQ(ReadFileBytes(secret + ".bak"), "a QZXW b");
    const struct stat backup = StatOf(secret + ".bak");
    EXPECT_EQ(backup.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(backup.st_uid, NobodyUser());
        EXPECT_EQ(backup.st_gid, NobodyGroup());
    } else {
        std::printf("not root: the owner of the backup is not checked\n");
    }
    // The link at NAME+SUFFIX is replaced by the backup; the file it pointed to is as it was.
    EXPECT_EQ(ReadFileBytes(outside), "not to be touched");
    EXPECT_TRUE(S_ISREG(StatOf(linked + ".bak").st_mode));
    EXPECT_EQ(ReadFileBytes(linked + ".bak"), "c QZXW d");
    EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
}

// The backup does not fit on the disk: no part of it is left, the file is not rewritten, says
// why, and every hit of it is still counted.
TEST(Backup, FullDiskLeavesNoBackupAndCountsEveryHit) {
    testing::TempDir dir;
    const std::string small = dir.MakeDir("small");
    const SmallFileSystem mounted(small, 1 << 20);
    if (!mounted.ok())
        GTEST_SKIP() << mounted.why();
    std::string bytes;
    for (int i = 0; i < 150000; ++i)
        bytes += "QZXW";
    const std::string file = dir.WriteFile("small/many.txt", bytes);
    const std::string earlier = dir.WriteFile("small/many.txt.bak", "an earlier backup");

    const Finished run = Batch(
        {"replace", "--no-progress", "--quiet", "--stats", "--backup", ".bak", small, "QZXW", "y"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(ReadFileBytes(file) == bytes);
    EXPECT_EQ(ReadFileBytes(earlier), "an earlier backup");
    EXPECT_NE(run.err.find("150000 hits"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::strerror(ENOSPC)), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not rewritten"), std::string::npos) << run.err;
    EXPECT_EQ(HiddenFiles(small), std::vector<std::string>());
}

TEST(Metadata, TheNewFileKeepsOwnerModeAndExtendedAttributes) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const std::string file = dir.WriteFile("tree/kept.txt", "one QZXW two");
    std::string why;
    if (!TakesUserAttributes(file, why))
        GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "camera 7", 8, 0), 0);
    const std::string acl = AccessAcl(NobodyUser());
    const bool withAcl =
        ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    if (!withAcl)
        std::printf("no ACLs here (%s): only the user.* attribute is checked\n",
                    std::strerror(errno));
    const struct stat before = StatOf(file);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), NobodyUser(), NobodyGroup()), 0);
    }
    const auto aclBefore = Attribute(file, "system.posix_acl_access");

    const Finished run = Batch({"replace", "--no-progress", tree, "QZXW", "x"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(file), "one x two");
    const struct stat after = StatOf(file);
    EXPECT_NE(after.st_ino, before.st_ino) << "not replaced through a new file";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    if (root) {
        EXPECT_EQ(after.st_uid, NobodyUser());
    }
    EXPECT_EQ(Attribute(file, "user.origin"), std::optional<std::string>("camera 7"));
    if (withAcl) {
        EXPECT_EQ(Attribute(file, "system.posix_acl_access"), aclBefore);
    }
    EXPECT_EQ(run.err.find("cannot keep"), std::string::npos) << run.err;
}

// An attribute this user may not set (a file capability, for anyone but root) is left out and
// said; the rewrite still happens and keeps the rest.
TEST(Metadata, AnAttributeTheSystemRefusesIsReportedNotFatal) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file a capability and run as nobody";
    testing::TempDir dir;
    OpenToEveryone(dir.path());
    const std::string tree = dir.MakeDir("tree");
    const std::string file = dir.WriteFile("tree/tool", "run QZXW run");
    std::string why;
    if (!TakesUserAttributes(file, why))
        GTEST_SKIP() << why;
    ASSERT_EQ(::setxattr(file.c_str(), "user.kept", "yes", 3, 0), 0);
    GiveTreeTo(tree, NobodyUser(), NobodyGroup());
    vfs_cap_data capability{};
    capability.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
    capability.data[0].permitted = 1u << CAP_NET_RAW;
    if (::setxattr(file.c_str(), "security.capability", &capability, sizeof capability, 0) != 0)
        GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);

    ChildOptions asNobody;
    asNobody.user = NobodyUser();
    asNobody.group = NobodyGroup();
    const Finished run = Batch({"replace", "--no-progress", tree, "QZXW", "x"}, asNobody);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(file), "run x run");
    EXPECT_NE(run.err.find("cannot keep the extended attribute security.capability"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Attribute(file, "user.kept"), std::optional<std::string>("yes"));
}

TEST(HardLinks, TheRewriteSplitsThemAndSaysSo) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const std::string file = dir.WriteFile("tree/one.txt", "QZXW");
    const std::string other = dir.Join("elsewhere.txt");
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);

    const Finished run = Batch({"replace", "--no-progress", "--json", tree, "QZXW", "new"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_EQ(ReadFileBytes(other), "QZXW");
    EXPECT_NE(run.err.find("one.txt had other hard links: they keep the old bytes"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("\"hard_links_split\":[{\"file\":\"one.txt\""), std::string::npos)
        << run.out;
}

// With standard output closed at the start, a file opened later takes descriptor 1 unless the
// program opens it on /dev/null first: the hit lines would then be written into that file.
TEST(StandardOutputClosed, HitLinesLandInNoFile) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 6, 20 * 1024, 21);
    const std::string log = dir.Join("run.log");
    ChildOptions closed;
    closed.closeStandardOutput = true;
    for (const bool withLog : {false, true}) {
        SCOPED_TRACE(withLog ? "with --log" : "without --log");
        ResetTree(files);
        std::vector<std::string> arguments{"replace", "--no-progress", "-j1"};
        if (withLog)
            arguments.insert(arguments.end(), {"--log", log});
        arguments.insert(arguments.end(), {tree, kFindText, kReplaceText});
        const Finished run = Batch(arguments, closed);
        EXPECT_EQ(CheckTree(files).newFiles, FilesWithHits(files)) << run.err;
        EXPECT_TRUE(CheckTree(files).broken.empty()) << CheckTree(files).broken.front();
        if (withLog) {
            const std::string logged = ReadFileBytes(log);
            EXPECT_EQ(logged.find("\t0000"), std::string::npos) << "hit lines in the log";
        }
    }
}

// Two programs rewriting the same files at once, each its own find text: each edit lands, or
// the run that could not make it names the file.
class TwoRunsAtOnce : public ::testing::TestWithParam<bool> {};

TEST_P(TwoRunsAtOnce, EveryEditLandsOrTheFileIsNamed) {
    const bool withEngine = GetParam();
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    std::mt19937 random(5);
    std::vector<std::string> paths;
    for (int i = 0; i < 120; ++i) {
        std::string bytes;
        while (bytes.size() < 40 * 1024)
            bytes += random() % 8 == 0 ? (random() % 2 ? "AAAA" : "BBBB") : "xyz\n";
        paths.push_back(dir.WriteFile("tree/f" + std::to_string(i) + ".txt", bytes));
    }
    std::vector<std::string> first{
        ZENTRASK_BATCH_PROGRAM, "replace", "--no-progress", "--quiet", "-j8", tree, "AAAA", "aaaa"};
    if (withEngine) {
        first = {ZENTRASK_ENGINE_DRIVER, "AAAA", "aaaa"};
        first.insert(first.end(), paths.begin(), paths.end());
    }
    const std::vector<std::string> second{
        ZENTRASK_BATCH_PROGRAM, "replace", "--no-progress", "--quiet", "-j8", tree, "BBBB", "bbbb"};
    for (int round = 0; round < 3; ++round) {
        Finished a, b;
        std::thread other([&] { a = RunToEnd(first); });
        b = RunToEnd(second);
        other.join();
        int lost = 0;
        for (const std::string& path : paths) {
            const std::string bytes = ReadFileBytes(path);
            if (bytes.find("AAAA") != std::string::npos && !Mentions(a.err, path))
                ++lost;
            if (bytes.find("BBBB") != std::string::npos && !Mentions(b.err, path))
                ++lost;
        }
        EXPECT_EQ(lost, 0) << "round " << round << "\n" << a.err << b.err;
        EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
        // The next round finds the texts anew.
        for (const std::string& path : paths) {
            std::string bytes = ReadFileBytes(path);
            for (size_t at = 0; (at = bytes.find("aaaa", at)) != std::string::npos;)
                bytes.replace(at, 4, "AAAA");
            for (size_t at = 0; (at = bytes.find("bbbb", at)) != std::string::npos;)
                bytes.replace(at, 4, "BBBB");
            dir.WriteFile(path.substr(dir.path().size() + 1), bytes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TwoRunsAtOnce, ::testing::Bool(), [](const auto& info) {
    return info.param ? "engine_and_batch" : "batch_twice";
});

// Where /proc is missing, the new file cannot be named from its descriptor: it is written under
// a name from the start, and the rewrite is as sound.
TEST(WithoutProc, TheNamedNewFileStillReplacesEveryFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace without /proc";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's run-time cannot end a program without /proc";
#endif
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 6, 64 * 1024, 31);
    ChildOptions options;
    options.withoutProc = true;
    const Finished run =
        Batch({"replace", "--no-progress", "--quiet", tree, kFindText, kReplaceText}, options);
    if (run.exitCode == 123)
        GTEST_SKIP() << "no mount namespace for an empty /proc";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CheckTree(files).newFiles, FilesWithHits(files));
    EXPECT_EQ(HiddenFiles(tree), std::vector<std::string>());
}

}  // namespace
}  // namespace zentrask::reliability
