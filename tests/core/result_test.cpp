// A value taken from a failed step, or an error from a successful one, is a fault of the
// program: it ends there, with the step's message, in every build.
#include "core/result.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrask {
namespace {

TEST(ResultDeathTest, TheValueOfAFailedStepEndsTheProgramWithItsMessage) {
    const Result<std::string> failed = Error{2, "No such file or directory"};
    EXPECT_DEATH((void)failed.value(), "value of a failed step was used: No such file");
    EXPECT_DEATH((void)*Result<int>(Error{0, "not a record"}), "not a record");
    EXPECT_DEATH((void)Result<int>(7).error(), "error of a step that succeeded");
}

}  // namespace
}  // namespace zentrask
