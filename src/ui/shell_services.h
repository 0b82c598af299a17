// What the main window asks of the desktop: opening a document with the program registered for
// it, and starting a program.
#pragma once

#include <string>

#include "core/result.h"
#include "ui/main_tools.h"

namespace zentrask::ui {

class ShellServices {
  public:
    virtual ~ShellServices() = default;

    /// Hands path (native bytes) to the desktop's "open" action; how the opened program's window
    /// shows is the desktop's affair (it offers no way to ask for a maximised one). Nothing is
    /// reported: a file that does not open simply does not show.
    virtual void ShellOpen(const std::string& path) = 0;

    /// Starts the program detached, with each argument handed over whole (no shell). Fails
    /// with the system's reason when the program cannot be started.
    virtual Result<void> StartProgram(const ProgramStart& start) = 0;
};

/// The desktop's own services: the desktop's "open" action and a detached process.
class QtShellServices : public ShellServices {
  public:
    void ShellOpen(const std::string& path) override;
    Result<void> StartProgram(const ProgramStart& start) override;
};

}  // namespace zentrask::ui
