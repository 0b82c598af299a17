// Open files, lengths, copies and the safe replacement of a file, on real files.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory.h"
#include "support/temp_dir.h"

namespace zentrask::platform {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// The names in a folder, as a set because directory order is arbitrary. The iterator leaves out
// just "." and "..", so a temporary file with a leading dot would show up in the comparison.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The permission bits with set-user-ID, set-group-ID and sticky, which a mask of 0777 would lose.
// stat follows links, so this is the mode of the file a link leads to. The check inside is an
// EXPECT because an ASSERT cannot be used in a function that returns a value.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Tells an overwritten file from a replaced one: writing into a file keeps its inode, renaming
// another file over it does not.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// Checks both halves of an error: the errno value, and that the message is the system's own text
// for it with nothing added.
void ExpectSystemError(const Error& error, int code) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.message, std::strerror(code));
}

TEST(File, ReadsAtOffsetsAndReportsLength) {
    TempDir dir;
    // The length is passed because of the zero byte: without it the string would end after "ab".
    const std::string path = dir.WriteFile("data.bin", std::string("ab\0cdef", 7));
    auto file = File::Open(path, File::Access::kRead);
    ASSERT_TRUE(file.ok()) << file.error().message;
    EXPECT_EQ(*file->ReadStringAt(2, 3), std::string("\0cd", 3));
    // A read that runs past the end is cut, not refused: from offset 5 of 7 there are two bytes
    // left. Starting right at the end gives an empty string, still as a success.
    EXPECT_EQ(*file->ReadStringAt(5, 100), "ef");
    EXPECT_EQ(*file->ReadStringAt(7, 10), "");
    EXPECT_EQ(*file->Length(), 7);
    EXPECT_EQ(*FileLength(path), 7);
}

TEST(File, FailuresCarryTheSystemText) {
    TempDir dir;
    dir.MakeDir("folder");
    ExpectSystemError(File::Open(dir.Join("missing"), File::Access::kRead).error(), ENOENT);
    // The system lets a folder be opened for reading, so this refusal needs a check of its own;
    // opening one for writing fails in the system call itself.
    ExpectSystemError(File::Open(dir.Join("folder"), File::Access::kRead).error(), EISDIR);
    ExpectSystemError(File::Open(dir.Join("folder"), File::Access::kReadWrite).error(), EISDIR);
    ExpectSystemError(FileLength(dir.Join("missing")).error(), ENOENT);
    ExpectSystemError(CopyFileOver(dir.Join("missing"), dir.Join("to")).error(), ENOENT);
    // Deleting takes a missing file calmly, but a folder at the path stays an error.
    ExpectSystemError(DeleteFile(dir.Join("folder")).error(), EISDIR);
}

TEST(File, NamedPipeIsRefusedWithoutBlocking) {
    TempDir dir;
    // Nobody writes to this pipe, so a plain blocking open for reading would wait here for good.
    ASSERT_EQ(::mkfifo(dir.Join("pipe").c_str(), 0600), 0);
    ExpectSystemError(File::Open(dir.Join("pipe"), File::Access::kRead).error(), EINVAL);
}

// A file opened by its name in a folder held open is the file its path names, with the same
// refusals.
TEST(File, OpenInAFolderHeldOpenTakesTheNameThere) {
    TempDir dir;
    dir.WriteFile("sub/data.bin", "abcdef");
    dir.MakeDir("sub/folder");
    ASSERT_EQ(::mkfifo(dir.Join("sub/pipe").c_str(), 0600), 0);
    auto folder = FolderHandle::Open(dir.Join("sub"));
    ASSERT_TRUE(folder.ok()) << folder.error().message;
    auto file = File::OpenIn(folder->descriptor(), "data.bin", File::Access::kRead);
    ASSERT_TRUE(file.ok()) << file.error().message;
    EXPECT_EQ(file->openedLength(), 6);
    EXPECT_EQ(*file->ReadStringAt(2, 3), "cde");
    // The refusals must be the same as for File::Open with a full path, though the name is now
    // looked up from the descriptor.
    const int fd = folder->descriptor();
    ExpectSystemError(File::OpenIn(fd, "missing", File::Access::kRead).error(), ENOENT);
    ExpectSystemError(File::OpenIn(fd, "folder", File::Access::kRead).error(), EISDIR);
    ExpectSystemError(File::OpenIn(fd, "pipe", File::Access::kRead).error(), EINVAL);
    ExpectSystemError(FolderHandle::Open(dir.Join("sub/data.bin")).error(), ENOTDIR);
}

// What a listing saw as a regular file may be anything by the time it is opened: the first
// bytes are read as it opens, and the length comes from that read unless it fills the room.
TEST(File, OpenInWithHeadReadsTheFirstBytesAndRefusesWhatIsNoFile) {
    TempDir dir;
    // The files lie around this size: short (3 bytes) leaves room, so its end is seen; full (8)
    // fills it exactly, and long (13) overfills it. After a full read the two look alike, and the
    // length has to be found another way.
    constexpr size_t kRoom = 8;
    dir.WriteFile("sub/short", "abc");
    dir.WriteFile("sub/full", "abcdefgh");
    dir.WriteFile("sub/long", "abcdefghijklm");
    dir.WriteFile("sub/empty", "");
    dir.MakeDir("sub/folder");
    ASSERT_EQ(::mkfifo(dir.Join("sub/pipe").c_str(), 0600), 0);
    // Links are followed when opened by name, so link must give the bytes of long, and the other
    // two must be refused for what they lead to.
    ASSERT_EQ(::symlink("long", dir.Join("sub/link").c_str()), 0);
    ASSERT_EQ(::symlink("pipe", dir.Join("sub/linkToPipe").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.Join("sub/linkToDevice").c_str()), 0);
    // A device that reads as empty, in the file's own place: only root may make one, and only
    // where the file system lets devices be opened.
    const std::string device = dir.Join("sub/device");
    bool deviceMade = ::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    // Making the device is not enough, as a mount may forbid opening devices. If either step
    // fails, the device row is left out and the rest of the test still runs.
    if (const int opened = deviceMade ? ::open(device.c_str(), O_RDONLY) : -1; opened >= 0)
        ::close(opened);
    else
        deviceMade = false;
    // A writer with bytes in the pipe: the open and the read still come back at once, and
    // nothing is taken out of it.
    const int writer = ::open(dir.Join("sub/pipe").c_str(), O_RDWR);
    // On Linux, opening a pipe for both reading and writing does not wait for another end, so the
    // test can fill it by itself.
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "xyz", 3), 3);
    auto folder = FolderHandle::Open(dir.Join("sub"));
    ASSERT_TRUE(folder.ok()) << folder.error().message;

    struct Case {
        const char* name;
        int error;  // 0: opened
        int64_t length;
        std::string head;
    };
    const Case cases[] = {
        {"short", 0, 3, "abc"},        {"full", 0, 8, "abcdefgh"},
        {"long", 0, 13, "abcdefgh"},   {"empty", 0, 0, ""},
        {"link", 0, 13, "abcdefgh"},   {"missing", ENOENT, 0, ""},
        {"folder", EISDIR, 0, ""},     {"pipe", EINVAL, 0, ""},
        {"linkToPipe", EINVAL, 0, ""}, {"linkToDevice", EINVAL, 0, ""},
    };
    // Copied into a vector because the last row depends on what the system allowed above.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (deviceMade)
        all.push_back({"device", EINVAL, 0, ""});
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        char head[kRoom];
        // Starts as a value no row expects, so the right length has to come from the call.
        size_t headLength = 99;
        auto file = File::OpenInWithHead(folder->descriptor(), c.name, File::Access::kRead, head,
                                         kRoom, headLength);
        // After a refusal the head and its length are not looked at; they mean something just when
        // the file was opened.
        if (c.error != 0) {
            ASSERT_FALSE(file.ok());
            ExpectSystemError(file.error(), c.error);
            continue;
        }
        ASSERT_TRUE(file.ok()) << file.error().message;
        // For long the two differ: the length is 13, while the head stops at the 8 bytes there was
        // room for.
        EXPECT_EQ(file->openedLength(), c.length);
        EXPECT_EQ(std::string(head, headLength), c.head);
    }
    // The three bytes must still be there after pipe and linkToPipe were tried. An emptied pipe
    // would make this read wait, since writer itself keeps the pipe open for writing.
    char rest[3];
    ASSERT_EQ(::read(writer, rest, sizeof rest), 3);
    EXPECT_EQ(std::string(rest, 3), "xyz");
    ::close(writer);
}

// Only where a read stops short at the end of a file alone may the read tell the length.
TEST(FolderHandle, AProcFolderDoesNotTakeAShortReadAsTheEnd) {
    // Files under /proc make up their contents as they are read and may hand them over in pieces,
    // so a short read says nothing about the end there.
    auto folder = FolderHandle::Open("/proc/self");
    ASSERT_TRUE(folder.ok()) << folder.error().message;
    EXPECT_FALSE(folder->shortReadIsEnd());
}

TEST(DeleteFile, RemovesAFileAndTakesAMissingOneCalmly) {
    TempDir dir;
    const std::string path = dir.WriteFile("a", "x");
    EXPECT_TRUE(DeleteFile(path).ok());
    EXPECT_FALSE(std::filesystem::exists(path));
    // What counts is that no file is left at the path, so a second call succeeds too.
    EXPECT_TRUE(DeleteFile(path).ok());
}

TEST(CopyFileOver, CreatesOrTruncatesAndSurvivesCopyOntoItself) {
    TempDir dir;
    const std::string from = dir.WriteFile("from", "new");
    const std::string to = dir.WriteFile("to", "much longer old contents");
    // The old contents are longer than the new, so a copy that did not cut the file would leave
    // old bytes behind "new".
    ASSERT_TRUE(CopyFileOver(from, to).ok());
    EXPECT_EQ(ReadFileBytes(to), "new");
    const std::string longer = dir.WriteFile("longer", "a new version longer than the old");
    ASSERT_TRUE(CopyFileOver(longer, to).ok());
    EXPECT_EQ(ReadFileBytes(to), "a new version longer than the old");
    ASSERT_TRUE(CopyFileOver(from, dir.Join("created")).ok());
    EXPECT_EQ(ReadFileBytes(dir.Join("created")), "new");
    // alias is another path to from itself. Emptying the destination before reading would destroy
    // the source, and comparing the two paths as text would not notice that they are one file.
    ASSERT_EQ(::symlink(from.c_str(), dir.Join("alias").c_str()), 0);
    ASSERT_TRUE(CopyFileOver(from, dir.Join("alias")).ok());
    EXPECT_EQ(ReadFileBytes(from), "new");
}

// Whether the file system of folder makes unnamed files (O_TMPFILE).
bool TakesUnnamedFiles(const std::string& folder) {
    // Any failure counts as no. The probe leaves nothing behind: a file without a name is gone
    // once its descriptor is closed.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(FileReplacement, ReplacesContentsKeepingModeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string target = dir.WriteFile("target.txt", "old contents");
    // A mode unlike the 0600 of a temporary file, so finding it after the commit shows it was
    // carried over from the old file.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    auto replacement = FileReplacement::Begin(target);
    ASSERT_TRUE(replacement.ok()) << replacement.error().message;
    const std::string temp = replacement->temporaryPath();
    if (TakesUnnamedFiles(dir.path())) {
        // Nothing a kill could leave behind: the new file has no name while it is written.
        EXPECT_EQ(temp, "");
        EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"target.txt"});
    } else {
        // The temporary file must stand in the target's own folder, because a rename cannot cross
        // file systems. Until the commit its mode keeps the unfinished bytes from other users.
        EXPECT_EQ(std::filesystem::path(temp).parent_path(), dir.path());
        EXPECT_EQ(std::filesystem::path(temp).filename().string().front(), '.');
        EXPECT_EQ(ModeOf(temp), 0600u);
    }
    ASSERT_TRUE(replacement->Write("new ").ok());
    ASSERT_TRUE(replacement->Write("bytes").ok());
    // Length counts what was written so far, 4 + 5 bytes, while the target still holds its old
    // contents.
    EXPECT_EQ(replacement->Length(), 9);
    EXPECT_EQ(ReadFileBytes(target), "old contents");
    ASSERT_TRUE(replacement->Commit().ok());
    EXPECT_EQ(ReadFileBytes(target), "new bytes");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"target.txt"});
}

// A thread with a descriptor table of its own names its new file through its own descriptor,
// even where the process's shared table has another file open under the same number.
TEST(FileReplacement, AThreadWithItsOwnDescriptorsCommitsItsOwnBytes) {
    TempDir dir;
    const std::string target = dir.WriteFile("target.txt", "old contents");
    const std::string other = dir.WriteFile("other.txt", "someone else's file");
    std::promise<void> unshared;
    std::promise<void> otherOpened;
    std::string committed;
    // The order matters: the worker first splits off its descriptor table, then waits until the
    // main thread has other.txt open, and just then begins its replacement. The outcome goes back
    // in committed, which the main thread reads after the join.
    std::thread worker([&] {
        // If the system refuses, the worker goes on to the wait as usual and then gives up, so
        // neither thread is left hanging.
        const bool own = UseOwnDescriptorTable();
        unshared.set_value();
        otherOpened.get_future().wait();
        if (!own) {
            committed = "shared table";
            return;
        }
        auto replacement = FileReplacement::Begin(target);
        if (!replacement.ok() || !replacement->Write("new bytes").ok()) {
            committed = "cannot write";
            return;
        }
        committed = replacement->Commit().ok() ? "committed" : "commit failed";
    });
    // other.txt must be opened after the split. Opened before, it would be copied into the
    // worker's table, and the worker's new file would get a different number, so the two could not
    // be mixed up.
    unshared.get_future().wait();
    // The lowest free number, which the worker's new file takes in its own table too.
    auto held = File::Open(other, File::Access::kRead);
    ASSERT_TRUE(held.ok());
    otherOpened.set_value();
    // Joined before the skip below can return: destroying a thread that is still joinable ends the
    // whole program.
    worker.join();
    if (committed == "shared table") {
        GTEST_SKIP() << "the system refuses a descriptor table of one's own";
    }
    EXPECT_EQ(committed, "committed");
    // A commit that looked its number up in the main thread's table would have put the contents of
    // other.txt here.
    EXPECT_EQ(ReadFileBytes(target), "new bytes");
    EXPECT_EQ(ReadFileBytes(other), "someone else's file");
    EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"other.txt", "target.txt"}));
}

TEST(FileReplacement, StreamsLargeContentsInOrder) {
    TempDir dir;
    const std::string target = dir.WriteFile("big", "");
    auto replacement = FileReplacement::Begin(target);
    ASSERT_TRUE(replacement.ok());
    std::string expected;
    // Chunks of many sizes, with the disk's writing started between them (past its step once),
    // which must not disturb the order of the bytes.
    for (size_t size : {size_t{1000}, size_t{1} << 20, size_t{3} << 20, size_t{7}, size_t{999999},
                        size_t{9} << 20, size_t{5}}) {
        // The fill letter follows from the bytes before it: 'a' at 0, then 1000 % 26 = 12 gives
        // 'm', then 1049576 % 26 = 8 gives 'i'. Chunks that changed places would therefore show.
        std::string chunk(size, static_cast<char>('a' + expected.size() % 26));
        expected += chunk;
        ASSERT_TRUE(replacement->Write(chunk).ok());
        replacement->StartWriteback();
    }
    ASSERT_TRUE(replacement->Commit().ok());
    EXPECT_EQ(ReadFileBytes(target), expected);
}

// Bytes on disk of a file: holes take none.
int64_t AllocatedBytes(const std::string& path) {
    struct stat st {};
    // st_blocks counts units of 512 bytes on Linux, whatever the block size of the file system is.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) * 512 : -1;
}

TEST(FileReplacement, CopiedRangesKeepTheSourcesHolesAndEndAtItsEnd) {
    TempDir dir;
    // 8 MiB, far more than the 1 MiB a copy may take on disk below, so a copy that wrote out the
    // holes as zeros would be noticed.
    constexpr int64_t kLength = int64_t{8} << 20;
    const std::string sourcePath = dir.WriteSparseFile("sparse", kLength, "tail");
    {
        // Opened without O_TRUNC, so writing four bytes at the start leaves the length and the
        // rest of the file alone.
        const int fd = ::open(sourcePath.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ::close(fd);
    }
    const std::string sourceBytes = ReadFileBytes(sourcePath);
    auto source = File::Open(sourcePath, File::Access::kRead);
    ASSERT_TRUE(source.ok());
    struct Case {
        const char* name;
        int64_t offset, length;
    };
    for (const Case& c :
         {Case{"ends in data", 0, kLength}, Case{"ends in a hole", 2, kLength / 2}}) {
        // The second range starts inside "head", at "ad", and stops 4 MiB later in the hole.
        // Nothing is written at such an end, so the new file's length has to be set explicitly or
        // the copy comes out short.
        SCOPED_TRACE(c.name);
        const std::string target = dir.WriteFile("copy", "");
        auto replacement = FileReplacement::Begin(target);
        ASSERT_TRUE(replacement.ok());
        // These four bytes shift the copied range, so offsets in the new file differ from those in
        // the source.
        ASSERT_TRUE(replacement->Write("new:").ok());
        ASSERT_TRUE(replacement->CopyRange(*source, c.offset, c.length).ok());
        ASSERT_TRUE(replacement->Commit().ok());
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
        EXPECT_TRUE(ReadFileBytes(target) == "new:" + sourceBytes.substr(c.offset, c.length));
        EXPECT_LT(AllocatedBytes(target), int64_t{1} << 20);
    }
    const std::string target = dir.WriteFile("short", "");
    auto replacement = FileReplacement::Begin(target);
    ASSERT_TRUE(replacement.ok());
    // Just 2 of the 10 bytes asked for exist. The missing 8 must come back as an error, not as a
    // shorter copy that looks complete.
    auto pastTheEnd = replacement->CopyRange(*source, kLength - 2, 10);
    ASSERT_FALSE(pastTheEnd.ok());
    EXPECT_EQ(pastTheEnd.error().message, FileCutShort().message);
}

TEST(FileReplacement, FollowsALinkSoTheLinkStays) {
    TempDir dir;
    const std::string real = dir.WriteFile("sub/real.txt", "old");
    const std::string link = dir.Join("link.txt");
    // The link's text is relative to the folder of the link, so the real target lies in sub, and
    // that is where the new file has to be put in place.
    ASSERT_EQ(::symlink("sub/real.txt", link.c_str()), 0);
    auto replacement = FileReplacement::Begin(link);
    ASSERT_TRUE(replacement.ok());
    ASSERT_TRUE(replacement->Write("new").ok());
    ASSERT_TRUE(replacement->Commit().ok());
    // A rename over the path as given would have turned the link into a plain file and left
    // real.txt with its old bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_EQ(NamesIn(dir.Join("sub")), std::set<std::string>{"real.txt"});
}

// The path is pointed at another file between the read and the commit, before or after Begin
// resolved it: either way the new bytes are not for the file the path now names.
TEST(FileReplacement, CheckTargetIsRefusesAPathSwappedForALink) {
    TempDir dir;
    const std::string other = dir.WriteFile("other", "other");
    for (const bool beforeBegin : {false, true}) {
        SCOPED_TRACE(beforeBegin ? "swapped before Begin" : "swapped after Begin");
        const std::string path = dir.WriteFile("file", "read");
        auto source = File::Open(path, File::Access::kRead);
        ASSERT_TRUE(source);
        // Filled on one side of the swap or the other, so it has to exist before there is a Result
        // to put in it.
        std::optional<Result<FileReplacement>> replacement;
        if (!beforeBegin)
            replacement.emplace(FileReplacement::Begin(path));
        // source keeps the first file open although its name is gone, so there is still something
        // to compare the path with.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
        if (beforeBegin)
            replacement.emplace(FileReplacement::Begin(path));
        // Begin succeeds in both rounds: before the swap it finds the file that was read, after it
        // the file behind the link. Just the check against the open source tells that something
        // changed.
        ASSERT_TRUE(*replacement);
        const Result<void> same = (**replacement).CheckTargetIs(*source);
        ASSERT_FALSE(same);
        // The code is a system one, but the message is the program's own, so ExpectSystemError
        // would not fit here.
        EXPECT_EQ(same.error().code, ESTALE);
        EXPECT_EQ(same.error().message, "The file was replaced by another while it was read");
        // Takes the link away, so that the next WriteFile makes a new file and does not write
        // through the link into other.
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
    const std::string path = dir.WriteFile("file", "read");
    auto source = File::Open(path, File::Access::kRead);
    auto replacement = FileReplacement::Begin(path);
    ASSERT_TRUE(source && replacement);
    // The counterpart without a swap: an untouched path must pass, or the check would refuse
    // ordinary saves.
    EXPECT_TRUE(replacement->CheckTargetIs(*source));
    EXPECT_EQ(ReadFileBytes(other), "other");
}

TEST(FileReplacement, CreatesAMissingTargetInAnExistingFolder) {
    TempDir dir;
    auto replacement = FileReplacement::Begin(dir.Join("fresh.ini"));
    ASSERT_TRUE(replacement.ok());
    ASSERT_TRUE(replacement->Write("x").ok());
    ASSERT_TRUE(replacement->Commit().ok());
    EXPECT_EQ(ReadFileBytes(dir.Join("fresh.ini")), "x");
    // The file itself may be missing, but its folder may not: Begin does not create folders.
    ExpectSystemError(FileReplacement::Begin(dir.Join("no/such/folder/f")).error(), ENOENT);
}

TEST(FileReplacement, UncommittedOrFailedReplacementLeavesTargetAndNoTemporaryFile) {
    TempDir dir;
    const std::string target = dir.WriteFile("t", "old");
    {
        // Leaving the block destroys the replacement without a commit, which must drop the new
        // bytes and leave the target alone.
        auto replacement = FileReplacement::Begin(target);
        ASSERT_TRUE(replacement.ok());
        ASSERT_TRUE(replacement->Write("never committed").ok());
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"t"});
    {
        auto replacement = FileReplacement::Begin(target);
        ASSERT_TRUE(replacement.ok());
        ASSERT_TRUE(replacement->Write("x").ok());
        // The target turns into a folder meanwhile: the rename must fail and say why.
        std::filesystem::remove(target);
        std::filesystem::create_directory(target);
        // With something inside it the folder cannot be mistaken for one that may simply be
        // cleared away, and a file cannot be renamed over a folder.
        std::filesystem::create_directory(target + "/inside");
        const Result<void> committed = replacement->Commit();
        ASSERT_FALSE(committed.ok());
        // Which code comes back is left open; the message must be the system's text for it.
        EXPECT_EQ(committed.error().message, std::strerror(committed.error().code));
    }
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"t"});
}

TEST(FileReplacement, BeginFailuresCarryTheSystemText) {
    TempDir dir;
    const std::string file = dir.WriteFile("plain", "x");
    // Three different reasons: a file stands where a folder is needed, the target is itself a
    // folder, and the folder meant for the temporary file is missing.
    ExpectSystemError(FileReplacement::Begin(file + "/under-a-file").error(), ENOTDIR);
    ExpectSystemError(FileReplacement::Begin(dir.path()).error(), EISDIR);
    ExpectSystemError(FileReplacement::BeginInFolder(file, dir.Join("missing")).error(), ENOENT);
}

TEST(FileReplacement, ReadOnlyFolderAsksForTheFallback) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const std::string target = dir.WriteFile("locked/t", "old");
    // Without write permission on the folder no new file can be made in it, even though the target
    // itself may be written.
    ASSERT_EQ(::chmod(dir.Join("locked").c_str(), 0500), 0);
    const Error error = FileReplacement::Begin(target).error();
    // The kind is what sets this case apart, since a read-only target gives EACCES as well.
    // BeginInFolder, which puts the new file elsewhere, needs no room beside the target.
    EXPECT_EQ(error.kind, Error::Kind::kNoRoomBeside);
    EXPECT_EQ(error.code, EACCES);
    EXPECT_EQ(error.message, std::strerror(EACCES));
}

TEST(FileReplacement, ReadOnlyTargetIsRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TempDir dir;
    const std::string target = dir.WriteFile("t", "old");
    // A rename asks for write permission on the folder, not on the file, so the system would let
    // this target be replaced. Begin has to refuse it on its own account.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    ExpectSystemError(FileReplacement::Begin(target).error(), EACCES);
}

TEST(FileReplacement, KeepsTheOwnerWherePermitted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    TempDir dir;
    const std::string target = dir.WriteFile("t", "old");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    // Set after the chown, because changing the owner can clear the set-user-ID bit. A commit that
    // restores both has to keep to the same order, or 04755 would come back as 0755.
    ASSERT_EQ(::chmod(target.c_str(), 04755), 0);
    auto replacement = FileReplacement::Begin(target);
    ASSERT_TRUE(replacement.ok());
    ASSERT_TRUE(replacement->Write("new").ok());
    ASSERT_TRUE(replacement->Commit().ok());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 04755u);
}

TEST(FileReplacement, InFolderCopiesOverTheSameTargetFile) {
    TempDir dir;
    const std::string work = dir.MakeDir("work");
    const std::string target = dir.WriteFile("data/t", "old contents");
    // The same inode at the end shows that the bytes were copied into the existing file and no
    // other file was renamed over it.
    const ino_t inode = InodeOf(target);
    auto replacement = FileReplacement::BeginInFolder(target, work);
    ASSERT_TRUE(replacement.ok());
    // Here the new file has a name, in the work folder, unlike the unnamed one Begin can use.
    EXPECT_EQ(std::filesystem::path(replacement->temporaryPath()).parent_path(), work);
    ASSERT_TRUE(replacement->Write("new").ok());
    ASSERT_TRUE(replacement->Commit().ok());
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(InodeOf(target), inode);
    EXPECT_TRUE(NamesIn(work).empty());
}

TEST(FileReplacement, FailedCopyKeepsTheNewBytes) {
    TempDir dir;
    const std::string work = dir.MakeDir("work");
    const std::string target = dir.WriteFile("t", "old");
    std::string kept;
    {
        auto replacement = FileReplacement::BeginInFolder(target, work);
        ASSERT_TRUE(replacement.ok());
        ASSERT_TRUE(replacement->Write("new").ok());
        // A folder in the target's place makes the copy at commit fail.
        std::filesystem::remove(target);
        std::filesystem::create_directory(target);
        ExpectSystemError(replacement->Commit().error(), EISDIR);
        // Copied out while the replacement still exists; the file it names must outlive it.
        // Copying over a target can stop halfway, and then this file is the one complete version
        // of the new bytes.
        kept = replacement->temporaryPath();
    }
    EXPECT_EQ(ReadFileBytes(kept), "new");
}

// One lock holder per open file: a second open of the same file, as another worker thread
// makes it, waits until the first is closed.
TEST(File, TryLockExcludesAnotherOpenOfTheFileUntilItCloses) {
    TempDir dir;
    const std::string path = dir.WriteFile("locked", "x");
    auto second = File::Open(path, File::Access::kRead);
    ASSERT_TRUE(second.ok());
    {
        auto first = File::Open(path, File::Access::kRead);
        ASSERT_TRUE(first.ok());
        // A lock held by somebody else is an answer, false, and not an error, so both calls can be
        // read through the Result.
        EXPECT_EQ(*first->TryLock(), true);
        EXPECT_EQ(*second->TryLock(), false);
    }
    // second was open all along; what frees the lock is that first was closed at the end of the
    // block.
    EXPECT_EQ(*second->TryLock(), true);
}

// The backup is the bytes of the open file (not of whatever the path names by then), as a new
// file renamed over the backup's name: a link there is replaced, not written through.
TEST(WriteBackup, CopiesTheOpenFileAndReplacesWhatStoodAtItsName) {
    TempDir dir;
    const std::string path = dir.WriteFile("notes", "old bytes");
    const std::string outside = dir.WriteFile("outside", "keep me");
    // An unusual mode, so finding it on the backup shows it was taken from the source and is no
    // default.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    auto source = File::Open(path, File::Access::kRead);
    ASSERT_TRUE(source.ok());
    dir.WriteFile("swapped", "other bytes");
    // From here on the path names other bytes, while source still refers to the file that was
    // opened before.
    ASSERT_EQ(::rename(dir.Join("swapped").c_str(), path.c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), dir.Join("notes.bak").c_str()), 0);
    std::vector<std::string> notes;
    ASSERT_TRUE(WriteBackup(*source, dir.Join("notes.bak"), notes).ok());
    EXPECT_EQ(ReadFileBytes(dir.Join("notes.bak")), "old bytes");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Join("notes.bak")));
    EXPECT_EQ(ModeOf(dir.Join("notes.bak")), 0604u);
    // Writing through the link at the backup's name would have overwritten this file.
    EXPECT_EQ(ReadFileBytes(outside), "keep me");
    EXPECT_EQ(notes, std::vector<std::string>());
}

TEST(WriteBackup, AFailureLeavesNothingBehind) {
    TempDir dir;
    const std::string path = dir.WriteFile("notes", "old bytes");
    // Writing inside notes.bak makes it a folder that is not empty, so the finished backup cannot
    // be renamed to that name.
    dir.WriteFile("notes.bak/inside", "a folder stands at the backup's name");
    auto source = File::Open(path, File::Access::kRead);
    ASSERT_TRUE(source.ok());
    std::vector<std::string> notes;
    const Result<void> kept = WriteBackup(*source, dir.Join("notes.bak"), notes);
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error().code, EISDIR);
    // The copy was made under some other name or none; after the failure no trace of it may be
    // left beside the two entries.
    EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"notes", "notes.bak"}));
}

// The new version takes the extended attributes of the file that was read.
TEST(FileReplacement, CommitCarriesTheExtendedAttributesOfTheSource) {
    TempDir dir;
    const std::string target = dir.WriteFile("tagged", "old");
    if (::setxattr(target.c_str(), "user.tag", "blue", 4, 0) != 0)
        GTEST_SKIP() << "no user.* attributes here: " << std::strerror(errno);
    auto source = File::Open(target, File::Access::kRead);
    ASSERT_TRUE(source.ok());
    auto replacement = FileReplacement::Begin(target);
    ASSERT_TRUE(replacement.ok());
    ASSERT_TRUE(replacement->Write("new").ok());
    // The source is handed to Commit because the attributes are read from the open file; commits
    // without it appear in the tests above.
    ASSERT_TRUE(replacement->Commit(&*source).ok());
    // Zeroed beforehand, since the attribute is stored as four bytes without an end mark and the
    // comparison below needs one.
    char value[16] = {};
    EXPECT_EQ(::getxattr(target.c_str(), "user.tag", value, sizeof value), 4);
    EXPECT_STREQ(value, "blue");
    // Notes are for things that could not be carried over, so a full success leaves none. The
    // target has a single name, so no hard link was split off either.
    EXPECT_EQ(replacement->notes(), std::vector<std::string>());
    EXPECT_FALSE(replacement->splitLinks());
}

TEST(OutputFile, AppendsOrTruncatesAndCreatesPrivately) {
    TempDir dir;
    const std::string path = dir.Join("log.txt");
    // Each round opens the file anew and closes it at its end, so the second line can follow the
    // first just because the mode appends.
    for (const char* line : {"one\r\n", "two\r\n"}) {
        auto out = OutputFile::Open(path, OutputFile::Mode::kAppend);
        ASSERT_TRUE(out.ok());
        ASSERT_TRUE(out->Write(line).ok());
    }
    EXPECT_EQ(ReadFileBytes(path), "one\r\ntwo\r\n");
    EXPECT_EQ(ModeOf(path), 0600u);
    {
        auto out = OutputFile::Open(path, OutputFile::Mode::kTruncate);
        ASSERT_TRUE(out.ok());
        // One write far larger than the next, so the order has to hold whatever is kept in a
        // buffer between them.
        ASSERT_TRUE(out->Write(std::string(100000, 'z')).ok());
        ASSERT_TRUE(out->Write("end").ok());
        // The file is still open when it is read back, so the bytes have to be pushed out first.
        ASSERT_TRUE(out->Flush().ok());
        EXPECT_EQ(ReadFileBytes(path), std::string(100000, 'z') + "end");
    }
    ExpectSystemError(OutputFile::Open(dir.Join("missing/x"), OutputFile::Mode::kAppend).error(),
                      ENOENT);
}

}  // namespace
}  // namespace zentrask::platform
