// What the main window asks of the desktop: opening a document and starting a program.
#include "ui/shell_services.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "ui/design.h"

namespace zentrask::ui {

void QtShellServices::ShellOpen(const std::string& path) {
    // A missing file or a desktop without an "open" action is no concern of the caller.
    (void)QDesktopServices::openUrl(QUrl::fromLocalFile(FromNative(path)));
}

Result<void> QtShellServices::StartProgram(const ProgramStart& start) {
    QStringList arguments;
    for (const std::string& argument : start.arguments)
        arguments << FromNative(argument);
    QProcess process;
    process.setProgram(FromNative(start.program));
    process.setArguments(arguments);
    if (!process.startDetached())
        return Error{0, process.errorString().toStdString()};
    return {};
}

}  // namespace zentrask::ui
