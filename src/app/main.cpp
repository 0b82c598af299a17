// The desktop program: the main window starts the program when it loads and ends it when it
// closes.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/window_system.h"
#include "core/app_state.h"
#include "platform/process_start.h"
#include "ui/form1.h"
#include "ui/qt_dialogs.h"
#include "viewer/viewer_state.h"

int main(int argc, char* argv[]) {
    // Before anything else: the help may be written to a closed descriptor, and the
    // application object opens files (fonts, the display connection).
    zentrask::platform::PrepareProcess();
    using namespace zentrask::app;
    // Before Qt starts, so that help and version need no display.
    switch (ReadCommandLine(argc, argv).request) {
        case StartRequest::kHelp:
            std::fputs(HelpText().c_str(), stdout);
            return 0;
        case StartRequest::kVersion:
            std::fputs(VersionText(ZENTRASK_VERSION).c_str(), stdout);
            return 0;
        case StartRequest::kOpen:
            break;
    }

    const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zentrask"));
    QApplication::setApplicationVersion(QStringLiteral(ZENTRASK_VERSION));
    // The desktop entry's name, its Icon= and the installed icons all use this ID, so the
    // desktop shell matches the window to its entry and shows the same picture.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENTRASK_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(ZENTRASK_DESKTOP_ID),
                                                 QIcon(QStringLiteral(":/icons/zentrask.png"))));

    // Read again: Qt has taken its own options (-style, -platform, ...) out of argv.
    const std::string argument = ReadCommandLine(argc, argv).argument;

    zentrask::core::AppState state;
    zentrask::viewer::ViewerState view;
    zentrask::ui::QtWindowDialogs dialogs;
    zentrask::ui::Form1 window(state, view, dialogs);
    window.Form_Load(argument);
    window.show();
    return QApplication::exec();
}
