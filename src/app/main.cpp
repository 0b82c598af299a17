// The desktop program: the main window starts the program when it loads and ends it when it
// closes.
#include <QApplication>
#include <string>

#include "core/app_state.h"
#include "platform/process_start.h"
#include "ui/form1.h"
#include "ui/qt_dialogs.h"

int main(int argc, char* argv[]) {
    // Before the application object: it may open files (fonts, the display connection).
    zentrask::platform::PrepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zentrask"));

    // The argument is taken whole: everything after the program's name, as one text.
    std::string argument;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            argument += ' ';
        }
        argument += argv[i];
    }

    zentrask::core::AppState state;
    zentrask::ui::QtDialogs dialogs;
    zentrask::ui::Form1 window(state, dialogs);
    dialogs.setOwner(&window);
    window.Form_Load(argument);
    window.show();
    return QApplication::exec();
}
