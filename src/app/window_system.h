// Starting Qt's window system so that a missing display ends the program with one line
// instead of Qt's abort.
#pragma once

#include <QApplication>
#include <memory>

namespace zentrask::app {

/// Constructs the application. When Qt can start no platform plugin (no display set, a
/// display that does not answer, no plugin), prints one line naming the cause to standard
/// error and ends the program with status 1. Qt's own messages of a good start are kept.
[[nodiscard]] std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

}  // namespace zentrask::app
