// The program's work folder and the files it keeps there, and the replacement file's place.
#pragma once

#include <string>

#include "core/result.h"

namespace zentrask::platform {

/// $ZENTRASK_WORKDIR, else $XDG_CACHE_HOME/zentrask, else ~/.cache/zentrask (not created).
[[nodiscard]] std::string WorkFolderPath();

/// Creates the work folder (mode 0700) when missing and checks that it can be trusted: it is
/// refused when it is a symbolic link, not a directory, or owned by another user.
Result<std::string> PrepareWorkFolder();

/// The files inside a work folder.
[[nodiscard]] std::string LogFilePath(const std::string& workFolder);  ///< zentrask.log.txt
/// NNN.xls, the number with at least three digits.
[[nodiscard]] std::string DumpFilePath(const std::string& workFolder, int number);

/// $ZENTRASK_INI, else $XDG_CONFIG_HOME/zentrask/zentrask.ini, else
/// ~/.config/zentrask/zentrask.ini.
[[nodiscard]] std::string DefaultIniPath();

}  // namespace zentrask::platform
