// What the main window asks of the desktop: opening a document with the program registered for
// it, and starting a program.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "ui/main_tools.h"

namespace zentrask::ui {

/// Show code of ShellOpen asking for a maximised window.
inline constexpr int16_t kShowMaximized = 3;

class ShellServices {
  public:
    virtual ~ShellServices() = default;

    /// Hands path (native bytes) to the desktop's "open" action. showCode says how the opened
    /// program's window should show; whether it can is the desktop's affair. Nothing is
    /// reported: a file that does not open simply does not show.
    virtual void ShellOpen(const std::string& path, int16_t showCode) = 0;

    /// Starts the program detached, with each argument handed over whole (no shell). Fails
    /// with the system's reason when the program cannot be started.
    virtual Result<void> StartProgram(const ProgramStart& start) = 0;
};

/// The desktop's own services: the desktop's "open" action and a detached process.
class QtShellServices : public ShellServices {
  public:
    /// The desktop offers no way to ask the opened program for a maximised window, so
    /// showCode has no effect here.
    void ShellOpen(const std::string& path, int16_t showCode) override;
    Result<void> StartProgram(const ProgramStart& start) override;
};

}  // namespace zentrask::ui
