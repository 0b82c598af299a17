// The modal dialogs the program asks and tells the user through. The desktop program shows
// real dialogs; tests script the answers and record what was asked.
#pragma once

#include <string>
#include <string_view>

namespace zentrask::core {

/// The title of every dialog that gives none of its own.
inline constexpr std::string_view kProgramTitle = "zentrask";

/// kYesNoCancelToAll: Yes, Yes to All, No, No to All, Cancel (the replace question).
enum class Buttons { kOk, kYesNo, kYesNoCancel, kYesNoCancelToAll };
enum class Icon { kNone, kQuestion };
enum class Answer { kOk, kYes, kNo, kCancel, kYesToAll, kNoToAll };

/// Texts are byte strings: file names in the system's encoding, file bytes as they are.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    /// A message box; an empty title stands for kProgramTitle.
    virtual Answer Message(std::string_view text, Buttons buttons = Buttons::kOk,
                           Icon icon = Icon::kNone, std::string_view title = {}) = 0;

    /// An input box with OK and Cancel; returns the typed text, or an empty text on Cancel.
    /// An empty title stands for kProgramTitle.
    virtual std::string Input(std::string_view prompt, std::string_view title,
                              std::string_view defaultText) = 0;

    /// A file-open dialog preset to fileName, with a filter such as "*.ini|*.ini" (description,
    /// "|", pattern) and a default extension. Returns the chosen file name, or fileName
    /// unchanged when the dialog is cancelled.
    virtual std::string OpenFile(std::string_view fileName, std::string_view filter,
                                 std::string_view defaultExtension) = 0;
};

}  // namespace zentrask::core
