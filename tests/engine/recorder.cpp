// A window stand-in for engine tests.
#include "recorder.h"

namespace zentrask::testing {

// Writes messages and questions down through Record and takes the answers to questions from the
// front of a queue, so a test fills it in asking order.
core::Answer Recorder::Message(std::string_view text, core::Buttons, core::Icon,
                               std::string_view title) {
    Record("message:" + std::string(text) + (title.empty() ? "" : "|" + std::string(title)));
    return core::Answer::kOk;
}

core::Answer Recorder::Ask(const std::string& title, const std::string& prompt) {
    Record("ask:" + title + "|" + prompt);
    // A used-up script answers Yes from here on.
    if (answers.empty())
        return core::Answer::kYes;
    const core::Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace zentrask::testing
