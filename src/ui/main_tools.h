// The texts and command lines behind the main window's Options, edit entries and Help, kept
// free of the window toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"

namespace zentrask::ui {

/// The editor whose command line takes the hit position.
inline constexpr std::string_view kScrivlet = "scrivlet";

/// The settings every start begins from, every other field empty, zero or false (nothing is
/// logged, Byte Wildcards is off): the replacement file's default place, the editor, and "<nn>"
/// converted in searches. The log's place comes with the work folder the start-up prepares.
[[nodiscard]] core::AppState StartupSettings();

/// Five paragraphs joined by CR LF CR LF, without a final line break.
[[nodiscard]] std::string HelpText();

/// The bit of logMask that the Options menu's log entry index (0 Log Finds, 1 Log Replaces)
/// stands for; 0 for any other index.
[[nodiscard]] int16_t LogBit(int index);

/// logMask with the entry's bit set to the opposite of its check mark, the other bit kept.
[[nodiscard]] int16_t ToggledLogMask(int16_t logMask, int index, bool checked);

/// "&Edit NAME using EDITOR": the file list's edit entry. An "&" in the name is doubled, so
/// that it shows as itself and does not take the access key.
[[nodiscard]] std::string EditCaption(std::string_view name, std::string_view editorName);

/// "E&dit NAME using SUFFIX": the results list's edit entry; the suffix is the editor's name,
/// "scrivlet -p" for scrivlet, which is told the hit position.
[[nodiscard]] std::string Edit2Caption(std::string_view name, std::string_view editorName);

/// A program to start and its arguments, each handed over whole: no shell reads them.
struct ProgramStart {
    std::string program;
    std::vector<std::string> arguments;
};

/// The editor started on path. editorWords is the editor's command taken apart into words as
/// $EDITOR is: a program and its own options ("gedit", "--new-window"). The path follows them
/// as one argument ("./" before a path that does not begin with "/", so that no name is taken
/// for an option), then "-p" and the position only when a position is given and the command
/// is exactly "scrivlet". Scrivlet is the program beside this one (in programFolder, when that
/// is known); any other program is looked up as the system looks up programs.
[[nodiscard]] ProgramStart EditorCommand(const std::vector<std::string>& editorWords,
                                         std::string_view path, std::optional<int64_t> position,
                                         std::string_view programFolder);

/// The command as a user would type it, for messages: the words joined by spaces, a word with
/// a space in quotation marks.
[[nodiscard]] std::string CommandLineText(const ProgramStart& start);

}  // namespace zentrask::ui
