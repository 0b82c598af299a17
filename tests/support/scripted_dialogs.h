// Dialogs for tests: answers are queued beforehand, every call is recorded, nothing blocks.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace zentrask::testing {

class ScriptedDialogs : public core::Dialogs {
  public:
    struct Call {
        enum class Kind { kMessage, kInput, kOpenFile } kind;
        std::string text;   ///< message text, input prompt, or preset file name
        std::string title;  ///< as passed (empty: the program's title)
        core::Buttons buttons = core::Buttons::kOk;
        core::Icon icon = core::Icon::kNone;
        std::string defaultText;  ///< input default, or file filter
    };

    /// Queues the answer of the next message box that has more than an OK button.
    void QueueAnswer(core::Answer answer) { m_answers.push_back(answer); }
    /// Queues the text the next input box returns ("" is Cancel).
    void QueueInput(std::string text) { m_inputs.push_back(std::move(text)); }
    /// Queues the file name the next file-open dialog returns.
    void QueueFile(std::string name) { m_files.push_back(std::move(name)); }

    core::Answer Message(std::string_view text, core::Buttons buttons, core::Icon icon,
                         std::string_view title) override;
    std::string Input(std::string_view prompt, std::string_view title,
                      std::string_view defaultText) override;
    std::string OpenFile(std::string_view fileName, std::string_view filter,
                         std::string_view defaultExtension) override;

    [[nodiscard]] const std::vector<Call>& calls() const { return m_calls; }
    /// The texts of the message boxes shown, in order.
    [[nodiscard]] std::vector<std::string> messages() const;
    /// True when every queued answer was used.
    [[nodiscard]] bool exhausted() const {
        return m_answers.empty() && m_inputs.empty() && m_files.empty();
    }

  private:
    std::vector<Call> m_calls;
    std::deque<core::Answer> m_answers;
    std::deque<std::string> m_inputs;
    std::deque<std::string> m_files;
};

}  // namespace zentrask::testing
