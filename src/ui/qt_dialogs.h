// The dialogs of the desktop program: message boxes, input boxes and the file-open dialog.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "ui/window_dialogs.h"

class QWidget;

namespace zentrask::ui {

/// Texts crossing into a dialog are decoded with the locale when they are valid in it (file
/// names), else as Latin-1 (file bytes and typed find or replace texts), so every byte shows.
[[nodiscard]] QString DecodeForDisplay(std::string_view bytes);

/// Shows real modal dialogs over one window: the window manager keeps them above it, centres
/// them on it and gives it the keyboard back when they close.
class QtDialogs : public core::Dialogs {
  public:
    /// The window the dialogs belong to; nullptr (or a window gone) shows them without one.
    explicit QtDialogs(QWidget* owner = nullptr);

    core::Answer Message(std::string_view text, core::Buttons buttons, core::Icon icon,
                         std::string_view title) override;
    /// The answer is encoded with the locale, the form file names and entry names take.
    std::string Input(std::string_view prompt, std::string_view title,
                      std::string_view defaultText) override;
    std::string OpenFile(std::string_view fileName, std::string_view filter,
                         std::string_view defaultExtension) override;

  private:
    QPointer<QWidget> m_owner;
};

/// The desktop program's dialogs: each window gets real dialogs over itself.
class QtWindowDialogs : public WindowDialogs {
  public:
    core::Dialogs& For(QWidget& window) override;

  private:
    std::vector<std::unique_ptr<QtDialogs>> m_dialogs;
};

/// "desc|pattern|desc|pattern" as Qt writes name filters: "desc (pattern)", ";;" between them.
[[nodiscard]] QString QtNameFilter(std::string_view filter);

}  // namespace zentrask::ui
