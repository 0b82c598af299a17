// What the desktop program's command line asks for: its help, its version, or a start with
// the argument text that the main window lists and opens.
#pragma once

#include <string>
#include <string_view>

namespace zentrask::app {

enum class StartRequest { kOpen, kHelp, kVersion };

struct CommandLine {
    StartRequest request = StartRequest::kOpen;
    /// For kOpen: everything after the program's name as one text, words joined by a space.
    std::string argument;
};

/// Reads the arguments after the program's name. Only a first argument of exactly "-h",
/// "--help" or "--version" is an option, and a first "--" is dropped, so every file stays
/// reachable ("./--help", "-- --help"); anything else is the argument text, taken whole.
[[nodiscard]] CommandLine ReadCommandLine(int argc, const char* const* argv);

/// The text that "zentrask --help" prints, in the layout of zentrask-batch's help.
[[nodiscard]] std::string HelpText();

/// "zentrask VERSION".
[[nodiscard]] std::string VersionText(std::string_view version);

}  // namespace zentrask::app
