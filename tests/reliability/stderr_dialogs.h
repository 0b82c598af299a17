// The message boxes of the fault drivers: each one line on standard error, every question
// answered yes, so that the tests see what a run said without a window.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "core/text_helpers.h"

namespace zentrask::testing {

/// A message box is one line on standard error: its line breaks become " / ".
class StderrDialogs : public core::Dialogs {
  public:
    core::Answer Message(std::string_view text, core::Buttons buttons, core::Icon,
                         std::string_view) override {
        std::string line(text);
        core::ReplaceAll(line, core::kCrLf, " / ");
        std::fprintf(stderr, "%s\n", line.c_str());
        ++m_shown;
        return buttons == core::Buttons::kOk ? core::Answer::kOk : core::Answer::kYes;
    }
    std::string Input(std::string_view, std::string_view, std::string_view) override { return {}; }
    std::string OpenFile(std::string_view fileName, std::string_view, std::string_view) override {
        return std::string(fileName);
    }
    /// How many message boxes were shown.
    [[nodiscard]] int shown() const { return m_shown; }

  private:
    int m_shown = 0;
};

}  // namespace zentrask::testing
