// Desktop services for tests: every open and every program start is recorded, nothing runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/shell_services.h"

namespace zentrask::testing {

class RecordingShell : public ui::ShellServices {
  public:
    struct Opened {
        std::string path;
        int16_t showCode = 0;
        bool operator==(const Opened&) const = default;
    };

    void ShellOpen(const std::string& path, int16_t showCode) override {
        m_opened.push_back({path, showCode});
    }
    Result<void> StartProgram(const ui::ProgramStart& start) override {
        m_started.push_back(start);
        if (m_failure)
            return *m_failure;
        return {};
    }

    /// Every following program start fails with error.
    void FailStarts(Error error) { m_failure = std::move(error); }

    [[nodiscard]] const std::vector<Opened>& opened() const { return m_opened; }
    [[nodiscard]] const std::vector<ui::ProgramStart>& started() const { return m_started; }

  private:
    std::vector<Opened> m_opened;
    std::vector<ui::ProgramStart> m_started;
    std::optional<Error> m_failure;
};

}  // namespace zentrask::testing
