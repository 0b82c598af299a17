// What the window tests share: finding controls by their design names, the main window with
// its state and scripted dialogs, and the temporary folders a started program touches.
#pragma once

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "listing/file_line.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/file_list_view.h"
#include "ui/form1.h"
#include "ui/tab_stop_delegate.h"
#include "ui/text_box.h"
#include "ui/window_dialogs.h"

namespace zentrask::testing {

/// The child of window named name; a missing one ends the test program.
template <typename T>
T* FindNamed(const QObject* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no child %s", name);
    }
    return child;
}

/// The tab stops (dialog units) that the list's lines are laid out by.
inline std::vector<int> TabStopsOf(const QAbstractItemView* list) {
    const auto* delegate = qobject_cast<const ui::TabStopDelegate*>(list->itemDelegate());
    return delegate != nullptr ? delegate->tabStops() : std::vector<int>{};
}

/// The folders a started program touches, all temporary: its replacement file (iniName below
/// home) and its work folder ("work" in home); files is the current folder while this lives.
struct ProgramFolders {
    TempDir home;
    TempDir files;
    QString previousFolder = QDir::currentPath();

    explicit ProgramFolders(const std::string& iniName = "zentrask.ini") {
        qputenv("ZENTRASK_INI", QByteArray::fromStdString(home.Join(iniName)));
        qputenv("ZENTRASK_WORKDIR", QByteArray::fromStdString(home.Join("work")));
        QDir::setCurrent(QString::fromStdString(files.path()));
    }
    ~ProgramFolders() { QDir::setCurrent(previousFolder); }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;
};

/// Every window asks through the same dialogs, so that one script answers both windows.
class SharedDialogs : public ui::WindowDialogs {
  public:
    explicit SharedDialogs(core::Dialogs& dialogs) : m_dialogs(dialogs) {}
    core::Dialogs& For(QWidget&) override { return m_dialogs; }

  private:
    core::Dialogs& m_dialogs;
};

/// The main window over its own state and scripted dialogs, and its controls by name.
struct MainWindow {
    core::AppState state;
    viewer::ViewerState view;
    ScriptedDialogs dialogs;
    SharedDialogs windowDialogs{dialogs};
    /// The clock of SelectAllText once HandClock has been called.
    int64_t seconds = 1'000'000;
    std::unique_ptr<ui::Form1> form;

    /// The window, letting events run at every event point, so that a test sees each one.
    void Create() {
        form = std::make_unique<ui::Form1>(state, view, windowDialogs);
        form->setEventInterval(std::chrono::milliseconds(0));
    }
    /// SelectAllText reads seconds, which the test steps by hand.
    void HandClock() {
        form->setClock([this] { return seconds; });
    }

    template <typename T>
    T* Find(const char* name) const {
        return FindNamed<T>(form.get(), name);
    }
    /// Member index of the control array cmd.
    QPushButton* cmd(int index) const {
        for (QPushButton* button : form->findChildren<QPushButton*>(QStringLiteral("cmd"))) {
            if (button->property("index").toInt() == index) {
                return button;
            }
        }
        qFatal("no cmd %d", index);
    }
    ui::TextBox* Text(int number) const {
        return Find<ui::TextBox>(QStringLiteral("Text%1").arg(number).toLatin1().constData());
    }
    /// The file list.
    ui::FileListView* List1() const { return Find<ui::FileListView>("List1"); }
    /// The results list.
    QListWidget* List2() const { return Find<QListWidget>("List2"); }
    /// Adds a file to the file list as a listing would, for a file that need not exist.
    void AddListedFile(const std::string& relativeName, int64_t size) const {
        listing::FileRecord record;
        record.relativeName = relativeName;
        record.realPath = "/nowhere/" + relativeName;
        record.size = size;
        List1()->AddLines({listing::ListedFileOf(std::move(record))});
    }
    /// The lines of List1 or List2 as shown.
    QStringList Lines(int number) const {
        QStringList lines;
        if (number == 1) {
            for (int i = 0; i < List1()->count(); ++i) {
                lines << List1()->text(i);
            }
        } else {
            for (int i = 0; i < List2()->count(); ++i) {
                lines << List2()->item(i)->text();
            }
        }
        return lines;
    }
    /// The captions of the Replacements menu, "-" for the separator, in index order.
    QStringList MenuCaptions() const {
        QStringList captions;
        for (QAction* action : Find<QMenu>("mnuRepl")->actions()) {
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return captions;
    }
    /// The index of the Replacements menu entry with that caption, -1 for none.
    int MenuIndex(const QString& caption) const { return MenuCaptions().indexOf(caption); }
    /// The find and replace boxes set at once, as a paste would.
    void SetBoxes(const char* find, const char* replace) const {
        Text(2)->setText(QString::fromLatin1(find));
        Text(3)->setText(QString::fromLatin1(replace));
    }
    /// The Byte Wildcards entry of the Options menu.
    QAction* WildcardsEntry() const {
        for (QAction* action : Find<QMenu>("mnuopt")->actions()) {
            if (action->objectName() == QStringLiteral("mnuWildcards")) {
                return action;
            }
        }
        qFatal("no Byte Wildcards entry");
    }
    /// Chooses the Options entry as a user does: the menu sets the marks, then the click.
    void ToggleWildcards() const {
        emit Find<QMenu>("mnuopt")->aboutToShow();
        WildcardsEntry()->trigger();
    }
};

}  // namespace zentrask::testing
