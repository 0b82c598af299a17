// The desktop program: one main window; the program ends when it closes.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("zentrask");
    QMainWindow window;
    window.setObjectName("Form1");
    window.setWindowTitle("Zentrask for Windows");
    window.show();
    return QApplication::exec();
}
