// Drives the main window as a user would, for timing by hyperfine: a listing of a tree with
// Include Subdirectories ticked, optionally followed by a Find All over the listed files.
//   window_bench list FOLDER          lists FOLDER/*.* and every subfolder
//   window_bench find FOLDER FIND     the same listing, then Find All for FIND
// Prints the number of listed lines (and results lines) so that a run can be checked.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/app_state.h"
#include "core/dialogs.h"
#include "ui/file_list_view.h"
#include "ui/form1.h"
#include "ui/text_box.h"
#include "ui/window_dialogs.h"

namespace {

// Nothing may wait for a person here: every question is answered Cancel and written out, so a
// run that asks anything shows it in its output. Every window asks through these.
class UnattendedDialogs : public zentrask::core::Dialogs, public zentrask::ui::WindowDialogs {
  public:
    zentrask::core::Dialogs& For(QWidget&) override { return *this; }
    zentrask::core::Answer Message(std::string_view text, zentrask::core::Buttons,
                                   zentrask::core::Icon, std::string_view) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
        return zentrask::core::Answer::kCancel;
    }
    std::string Input(std::string_view prompt, std::string_view, std::string_view) override {
        std::fprintf(stderr, "input: %.*s\n", static_cast<int>(prompt.size()), prompt.data());
        return {};
    }
    std::string OpenFile(std::string_view fileName, std::string_view, std::string_view) override {
        return std::string(fileName);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "list" && argc == 3) || (mode == "find" && argc == 4))) {
        std::fprintf(stderr, "usage: window_bench list FOLDER | find FOLDER FIND\n");
        return 2;
    }
    zentrask::core::AppState state;
    zentrask::viewer::ViewerState view;
    UnattendedDialogs dialogs;
    zentrask::ui::Form1 window(state, view, dialogs);
    window.show();
    QApplication::processEvents();

    window.findChild<zentrask::ui::TextBox*>(QStringLiteral("Text1"))
        ->setText(QFile::decodeName(QByteArray(argv[2])) + QStringLiteral("/*.*"));
    window.findChild<QCheckBox*>(QStringLiteral("chkIncludeSubs"))->setChecked(true);
    window.DirCommand();
    const auto* list1 = window.findChild<zentrask::ui::FileListView*>(QStringLiteral("List1"));
    std::printf("%d lines listed\n", list1->count());
    if (mode == "find") {
        window.FindInFiles(argv[3], false);
        std::printf("%d results lines\n",
                    window.findChild<QListWidget*>(QStringLiteral("List2"))->count());
    }
    QApplication::processEvents();
    return 0;
}
