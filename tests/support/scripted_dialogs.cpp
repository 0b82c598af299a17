// Dialogs for tests: answers are queued beforehand, every call is recorded, nothing blocks.
#include "support/scripted_dialogs.h"

#include <stdexcept>

namespace zentrask::testing {

// Answers dialogs from three separate first-in, first-out queues, one per kind of dialog. Each
// call is recorded before its queue is looked at, so even a call that then throws can be found in
// m_calls. Questions and input boxes throw when nothing is queued, while file dialogs fall back to
// the preset name.
core::Answer ScriptedDialogs::Message(std::string_view text, core::Buttons buttons, core::Icon icon,
                                      std::string_view title) {
    m_calls.push_back(
        {Call::Kind::kMessage, std::string(text), std::string(title), buttons, icon, {}});
    // An OK-only box takes nothing from the queue: with kYes queued, a notice followed by a
    // question still gives kYes to the question.
    if (buttons == core::Buttons::kOk)
        return core::Answer::kOk;
    if (m_answers.empty()) {
        throw std::logic_error("unexpected question: " + std::string(text));
    }
    const core::Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::string ScriptedDialogs::Input(std::string_view prompt, std::string_view title,
                                   std::string_view defaultText) {
    m_calls.push_back({Call::Kind::kInput, std::string(prompt), std::string(title),
                       core::Buttons::kOk, core::Icon::kNone, std::string(defaultText)});
    if (m_inputs.empty())
        throw std::logic_error("unexpected input box: " + std::string(prompt));
    // The text is moved out first because pop_front destroys the element.
    std::string answer = std::move(m_inputs.front());
    m_inputs.pop_front();
    return answer;
}

std::string ScriptedDialogs::OpenFile(std::string_view fileName, std::string_view filter,
                                      std::string_view defaultExtension) {
    (void)defaultExtension;
    // The filter is kept in defaultText; the default extension is not recorded.
    m_calls.push_back({Call::Kind::kOpenFile,
                       std::string(fileName),
                       {},
                       core::Buttons::kOk,
                       core::Icon::kNone,
                       std::string(filter)});
    // With nothing queued, the dialog acts as if the preset name was accepted.
    if (m_files.empty())
        return std::string(fileName);
    std::string answer = std::move(m_files.front());
    m_files.pop_front();
    return answer;
}

std::vector<std::string> ScriptedDialogs::messages() const {
    std::vector<std::string> texts;
    for (const Call& call : m_calls) {
        // Input prompts and preset file names also sit in text, so the kind has to be checked.
        if (call.kind == Call::Kind::kMessage)
            texts.push_back(call.text);
    }
    return texts;
}

}  // namespace zentrask::testing
