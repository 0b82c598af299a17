// Which window the real dialogs come up over, with both windows put together as the program
// does: every question, also one that follows another dialog, belongs to the window that asks.
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/page_text_box.h"
#include "ui/qt_dialogs.h"
#include "ui_support.h"
#include "viewer/viewer_state.h"

using zentrask::testing::FindNamed;
using zentrask::testing::ProgramFolders;
namespace core = zentrask::core;
namespace ui = zentrask::ui;

namespace {

/// A dialog as it came up: its title and the windows it was placed over.
struct Shown {
    QString title;
    QWidget* parent = nullptr;     ///< the window of its parent widget
    QWindow* transient = nullptr;  ///< what the window manager keeps it above
};

/// Answers the modal dialogs as they come up, one step each in order, and records them. A
/// dialog that its step leaves open, or that no step was given for, is rejected, so that a
/// failing case ends instead of waiting for a person.
class DialogAnswerer {
  public:
    using Step = std::function<void(QDialog*)>;

    explicit DialogAnswerer(std::vector<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }

    [[nodiscard]] const std::vector<Shown>& shown() const { return m_shown; }

  private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == m_last) {
            return;
        }
        m_last = dialog;
        QWidget* parent = dialog->parentWidget();
        m_shown.push_back({dialog->windowTitle(), parent != nullptr ? parent->window() : nullptr,
                           dialog->windowHandle()->transientParent()});
        if (m_shown.size() <= m_steps.size()) {
            m_steps[m_shown.size() - 1](dialog);
        }
        if (dialog->isVisible()) {
            dialog->reject();
        }
    }

    std::vector<Step> m_steps;
    std::vector<Shown> m_shown;
    QPointer<QDialog> m_last;
    QTimer m_timer;
};

DialogAnswerer::Step Type(const QString& text) {
    return [text](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        QVERIFY(input != nullptr);
        input->setTextValue(text);
        input->accept();
    };
}

DialogAnswerer::Step Press(QMessageBox::StandardButton button) {
    return [button](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box != nullptr);
        box->button(button)->click();
    };
}

DialogAnswerer::Step AcceptFile() {
    return [](QDialog* dialog) { QMetaObject::invokeMethod(dialog, "accept"); };
}

/// Both windows as the program starts them when given files on its command line: the main
/// window lists the files and the viewer shows the first.
struct Program {
    ProgramFolders folders;
    core::AppState state;
    zentrask::viewer::ViewerState view;
    ui::QtWindowDialogs dialogs;
    std::unique_ptr<ui::Form1> main;

    void Start(const std::string& files) {
        main = std::make_unique<ui::Form1>(state, view, dialogs);
        main->Form_Load(files);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(viewer() != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(viewer()));
    }
    [[nodiscard]] static ui::Form2* viewer() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* form2 = qobject_cast<ui::Form2*>(window); form2 != nullptr) {
                return form2;
            }
        }
        return nullptr;
    }
    /// The user types over the first character of the viewer's page.
    static void EditPage() {
        auto* page = FindNamed<ui::PageTextBox>(viewer(), "Text1");
        page->SetCaret(0, 1);
        QTest::keyClicks(page, QStringLiteral("X"));
    }
};

enum class Asker { kMain, kViewer };
struct Case {
    const char* name;
    std::function<void(Program&)> act;
    std::vector<DialogAnswerer::Step> steps;
    std::vector<QString> titles;
    /// The window the dialogs belong to: the window manager keeps them above it and gives it
    /// the keyboard back when they close (which the offscreen platform does not do).
    Asker asker;
};

/// Each case acts while the viewer shows a.txt with an edit, the main window listing a.txt
/// and b.txt; its dialogs are answered by its steps in turn.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"viewer: Goto, then the question about the edits",
         [](Program&) { FindNamed<QAction>(Program::viewer(), "mnuGoto")->trigger(); },
         {Type(QStringLiteral("500")), Press(QMessageBox::Cancel)},
         {QStringLiteral("Goto"), QStringLiteral("Save Changes")},
         Asker::kViewer},
        {"viewer: another file chosen in the main window while the page has edits",
         [](Program& program) {
             program.main->activateWindow();
             QVERIFY(QTest::qWaitForWindowActive(program.main.get()));
             auto* files = FindNamed<ui::FileListView>(program.main.get(), "List1");
             files->setCurrentRow(1, QItemSelectionModel::NoUpdate);
             program.main->List1_DblClick();
         },
         {Press(QMessageBox::Cancel)},
         {QStringLiteral("Save Changes")},
         Asker::kViewer},
        {"main window: the file dialog, then the count of entries loaded",
         [](Program& program) {
             program.main->activateWindow();
             QVERIFY(QTest::qWaitForWindowActive(program.main.get()));
             program.main->mnuOpenRepFile_Click();
         },
         {AcceptFile(), Press(QMessageBox::Ok)},
         {QStringLiteral("zentrask"), QStringLiteral("zentrask")},
         Asker::kMain},
    };
    return cases;
}

}  // namespace

class DialogOwnerTest : public QObject {
    Q_OBJECT
  private slots:
    void eachQuestionComesUpOverTheWindowThatAsks_data();
    void eachQuestionComesUpOverTheWindowThatAsks();
};

void DialogOwnerTest::eachQuestionComesUpOverTheWindowThatAsks_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < Cases().size(); ++i) {
        QTest::newRow(Cases()[i].name) << static_cast<int>(i);
    }
}

void DialogOwnerTest::eachQuestionComesUpOverTheWindowThatAsks() {
    QFETCH(int, index);
    const Case& c = Cases()[static_cast<size_t>(index)];
    Program program;
    const std::string folder = program.folders.files.path();
    program.folders.files.WriteFile("a.txt", std::string(2000, 'a'));
    program.folders.files.WriteFile("b.txt", std::string(2000, 'b'));
    program.Start(folder + "/*.txt");
    Program::EditPage();
    QWidget* const windows[] = {program.main.get(), Program::viewer()};
    QWidget* asker = windows[static_cast<int>(c.asker)];

    DialogAnswerer answerer(c.steps);
    c.act(program);
    QCOMPARE(answerer.shown().size(), c.steps.size());
    for (size_t i = 0; i < c.titles.size(); ++i) {
        const Shown& shown = answerer.shown()[i];
        QCOMPARE(shown.title, c.titles[i]);
        QVERIFY2(shown.parent == asker, qPrintable(shown.title));
        QVERIFY2(shown.transient == asker->windowHandle(), qPrintable(shown.title));
    }
}

QTEST_MAIN(DialogOwnerTest)
#include "dialog_owner_test.moc"
