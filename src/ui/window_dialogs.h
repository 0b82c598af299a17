// Where each window gets the dialogs it asks through, so that its questions come up over it
// and not over whichever window happens to be active (none, just after another dialog closed).
#pragma once

class QWidget;

namespace zentrask::core {
class Dialogs;
}  // namespace zentrask::core

namespace zentrask::ui {

class WindowDialogs {
  public:
    virtual ~WindowDialogs() = default;

    /// The dialogs window asks through, shown over it; they live as long as this object.
    /// A window asks for them once, as it is built (window need not be complete yet).
    [[nodiscard]] virtual core::Dialogs& For(QWidget& window) = 0;
};

}  // namespace zentrask::ui
