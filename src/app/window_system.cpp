// Qt reports a failed platform start through qFatal, which aborts with a core dump and a
// page of advice about reinstalling. Its message handler is the one place to step in: the
// messages of the start-up are held back, and a fatal one becomes a single line.
#include "app/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zentrask::app {
namespace {

struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// Qt's handler is a plain function, so what it holds back has to live outside any object;
// it is used only while the application is being constructed.
std::vector<HeldMessage> g_heldMessages;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string FailureLine(const QString& fatalText) {
    const std::string platform = Environment("QT_QPA_PLATFORM");
    const std::string display = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    if (platform.empty() && display.empty() && wayland.empty()) {
        return "zentrask: no display is set (DISPLAY and WAYLAND_DISPLAY are empty); "
               "zentrask-batch works without one";
    }
    // Qt's own reason is in the platform messages before the fatal one, whose text is the
    // same advice whatever went wrong.
    QString reason = fatalText;
    for (const HeldMessage& message : g_heldMessages) {
        if (message.text.contains(QLatin1String("could not connect to display"))) {
            return "zentrask: cannot reach the display \"" + display + "\" named by DISPLAY";
        }
        if (message.category &&
            QLatin1String(message.category).startsWith(QLatin1String("qt.qpa"))) {
            reason = message.text;
        }
    }
    return "zentrask: the window system could not be started: " +
           reason.section(QLatin1Char('\n'), 0, 0).toStdString();
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const std::string line = FailureLine(text) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        // Qt is half constructed: running its static destructors through exit() is unsafe.
        std::_Exit(1);
    }
    g_heldMessages.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& message : g_heldMessages) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
    g_heldMessages.clear();
    return application;
}

}  // namespace zentrask::app
