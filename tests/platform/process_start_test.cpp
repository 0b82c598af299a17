// The start of both programs, in a child process of its own: closed standard descriptors are
// opened on /dev/null, and a write beyond the file-size limit no longer ends the process.
#include "platform/process_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zentrask::platform {
namespace {

bool OnDevNull(int fd) {
    struct stat open {
    }, null{};
    return ::fstat(fd, &open) == 0 && ::stat("/dev/null", &null) == 0 &&
           open.st_rdev == null.st_rdev && S_ISCHR(open.st_mode);
}

TEST(PrepareProcess, OpensClosedStandardDescriptorsOnDevNullAndIgnoresSigxfsz) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        ::close(0);
        ::close(2);
        PrepareProcess();
        struct sigaction action {};
        ::sigaction(SIGXFSZ, nullptr, &action);
        int failed = 0;
        failed |= OnDevNull(0) ? 0 : 1;
        failed |= OnDevNull(2) ? 0 : 2;
        failed |= OnDevNull(1) ? 4 : 0;  // was open: left as it was
        failed |= action.sa_handler == SIG_IGN ? 0 : 8;
        // The next file opened takes the lowest free number, which must not be 0, 1 or 2.
        const int next = ::open("/dev/null", O_RDONLY);
        failed |= next > 2 ? 0 : 16;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace zentrask::platform
