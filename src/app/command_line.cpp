// The desktop program's own options, read before Qt is started so that they work without a
// display.
#include "app/command_line.h"

namespace zentrask::app {

// Called twice by main, before and after Qt takes its own options out of argv, so it keeps no
// state between calls and leaves argv unchanged.
CommandLine ReadCommandLine(int argc, const char* const* argv) {
    int first = 1;
    // With no arguments argv[1] is the terminating null pointer, from which a string_view must not
    // be built.
    if (argc > 1) {
        const std::string_view option = argv[1];
        if (option == "-h" || option == "--help") {
            return {StartRequest::kHelp, {}};
        }
        if (option == "--version") {
            return {StartRequest::kVersion, {}};
        }
        // Later dashes stay text: "-- -- a" starts the loop at 2 and gives "-- a".
        if (option == "--") {
            first = 2;
        }
    }
    CommandLine line;
    for (int i = first; i < argc; ++i) {
        // Tests the position, not whether the text is empty, so empty words keep their space: "a",
        // "", "b" become "a  b" with two spaces.
        if (i > first) {
            line.argument += ' ';
        }
        line.argument += argv[i];
    }
    return line;
}

std::string HelpText() {
    return R"(Edits binary or text files directly, in batches: lists the hits of a find text in the files
of a folder, replaces them in place, and views and edits a file's bytes.
Usage: zentrask [OPTIONS] [--] [ARGUMENT...]

Positionals:
  ARGUMENT                    A file or pattern to list and open in the viewer at start-up;
                              several words are one text, joined by spaces

Options:
  -h,--help                   Print this help message and exit
  --version                   Display program version information and exit


Only a first argument of exactly -h, --help or --version is an option: open a file of that
name as ./--help or after --. The window needs a display (X11 or Wayland); zentrask-batch
does the same finds and replaces without one.
Exit status: 0 when the window was closed, 1 when no display could be reached.
)";
}

// Ends the line itself, since main prints it with fputs, which adds no newline.
std::string VersionText(std::string_view version) {
    return "zentrask " + std::string(version) + "\n";
}

}  // namespace zentrask::app
