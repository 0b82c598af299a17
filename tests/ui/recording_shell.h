// Desktop services for tests: every open and every program start is recorded, nothing runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/shell_services.h"

namespace zentrask::testing {

class RecordingShell : public ui::ShellServices {
  public:
    void ShellOpen(const std::string& path) override { m_opened.push_back(path); }
    Result<void> StartProgram(const ui::ProgramStart& start) override {
        m_started.push_back(start);
        if (m_failure)
            return *m_failure;
        return {};
    }

    /// Every following program start fails with error.
    void FailStarts(Error error) { m_failure = std::move(error); }

    /// The paths handed to the desktop's "open" action, in order.
    [[nodiscard]] const std::vector<std::string>& opened() const { return m_opened; }
    [[nodiscard]] const std::vector<ui::ProgramStart>& started() const { return m_started; }

  private:
    std::vector<std::string> m_opened;
    std::vector<ui::ProgramStart> m_started;
    std::optional<Error> m_failure;
};

}  // namespace zentrask::testing
