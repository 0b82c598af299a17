// Path rules of the platform the program runs on, and the program's own places.
#pragma once

#include <string>
#include <string_view>

namespace zentrask::platform {

/// The separator between path components: "/" here ("\" on Windows).
inline constexpr char kSeparator = '/';
inline constexpr std::string_view kSeparatorText = "/";

/// True for a character that ends a folder part of a spec: "/" here ("\" and ":" on Windows).
[[nodiscard]] bool IsSeparator(char c);

/// dir + separator + name, with exactly one separator between them (dir may end in one).
[[nodiscard]] std::string JoinPath(std::string_view dir, std::string_view name);

/// The folder that holds the running program's executable.
[[nodiscard]] std::string ProgramFolder();

/// The editor the File menu starts: "scrivlet" when an executable file of that name lies
/// beside the program, else $ZENTRASK_EDITOR when it is set, else the desktop's opener
/// "xdg-open".
[[nodiscard]] std::string EditorName();

/// The process's current directory (empty when it no longer exists).
[[nodiscard]] std::string CurrentDirectory();

/// path with a leading "~" (the home folder: $HOME, else the user list's) or "~user" (that
/// user's home folder from the user list) put in its place, as a shell does. Any other path,
/// and "~user" of a user that does not exist, come back unchanged.
[[nodiscard]] std::string ExpandTilde(std::string_view path);

/// The path of an existing entry that the given path names without regard to letter case,
/// resolved component by component, an exact match preferred at every step. A path that
/// exists as written comes back unchanged; one that names nothing comes back unchanged too.
[[nodiscard]] std::string ResolveCaseInsensitive(std::string_view path);

}  // namespace zentrask::platform
