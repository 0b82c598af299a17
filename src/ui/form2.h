// The viewer window: one file shown page by page as byte rows or as text, edited in place and
// written back, moved through by scroll steps, positions and hits.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <string>

#include "viewer/page_view.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QWindow;

namespace zentrask::core {
struct AppState;
class Dialogs;
}  // namespace zentrask::core

namespace zentrask::ui {

class PageTextBox;
class ViewerHost;
class WindowDialogs;

class Form2 : public QMainWindow {
    Q_OBJECT
  public:
    /// state, view, dialogs and host are owned by the caller and outlive the window; the window
    /// reads the settings and keeps what it shows in view, and asks through its own dialogs of
    /// dialogs. workFolder is where a save writes its new file when the viewed file's folder
    /// takes none.
    Form2(const core::AppState& state, viewer::ViewerState& view, WindowDialogs& dialogs,
          ViewerHost& host, std::string workFolder);
    ~Form2() override;

    /// Shows the file of ViewerState::viewPath from viewStart: loads the window when it is closed
    /// (Form_Load), then runs the activation sequence, which reads the page again.
    /// An edited page is first offered for saving (Yes, No, Cancel); on Cancel, or when its
    /// save fails, the page and its place stay and false is returned.
    bool Open();
    /// Open at the hit of ViewerState::foundOffset: also selects the hit's bytes (as many as the
    /// last find's) in the page and scrolls them into view.
    void OpenAtHit();

    /// Before the page would be dropped: when it has edits, asks whether to save them (Yes,
    /// No, Cancel). True to go on (no edits, saved, or No), false to stay with the page.
    /// Always true while the window is closed.
    [[nodiscard]] bool OfferToSaveEdits();

    /// Whether the window is loaded (opened and not closed since).
    [[nodiscard]] bool loaded() const { return m_loaded; }
    /// The display state of the binary modes, kept while the program runs.
    [[nodiscard]] viewer::HexState hexState() const { return m_hexState; }

    /// Recomputes the page size, reads and renders the page, and updates the legend, the
    /// scroll bar, the caption and the range label.
    void ShowPage();

  public slots:
    void Form_Activate();
    void Combo1_Click();
    void txtWidth_Change();
    void HScroll1_Change(int value);
    void Text1_Click();
    void Form_KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void mnuGoto_Click();
    void mnuSave_Click();
    void mnuClose_Click();
    void mnuExit_Click();
    void mnuHex_Click();
    void mnuMeta_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void BuildMenus();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    /// Selects entry index of Combo1 as code does, which runs the mode choice.
    void SelectMode(int index);
    /// Selects, without running the mode choice, the entry of Combo1 that the page is shown
    /// by, after a choice that did not go ahead.
    void ShowModeEntry();
    /// Full Text on a file above viewer::kFullTextLimit: tells the user and falls back to Pure
    /// Text.
    void RefuseFullText();
    /// Tells why Full Text was refused and shows Pure Text chosen in the list.
    void ShowFullTextRefused(const std::string& refusal);
    /// PageUp (direction -1) and PageDown (+1): one step through the scroll bar.
    void StepPage(int direction);
    /// F3: the next hit of the main window's results list (the previous one with a modifier).
    void NextHit(bool backwards);
    /// Offers to save an edited page, then shows the page from target when it is in the file.
    void ScrollTo(int64_t target);
    /// Tells the user and gives true when the page has edits that cannot be saved now.
    bool SaveBlockedByRun();
    /// Selects length bytes from the 1-based position in the page just rendered (a caret
    /// only for 0) and scrolls them into view; nothing when they are not on the page.
    void MarkBytes(int64_t position, int64_t length);
    void MarkHit();
    /// Places the window beside the main window's frame (or below it, Form_Load's rule).
    void PlaceBesideHost();
    void FocusWindowChanged(QWindow* window);
    [[nodiscard]] double Text1HeightTwips() const;

    const core::AppState& m_state;
    viewer::ViewerState& m_view;
    /// This window's own dialogs, so that its questions come up over it.
    core::Dialogs& m_dialogs;
    ViewerHost& m_host;
    std::string m_workFolder;
    viewer::HexState m_hexState = viewer::kDecimalOffsets;
    /// The entry of Combo1 that the page is shown by (AutoDetect stays AutoDetect).
    int m_modeIndex = -1;
    bool m_loaded = false;
    viewer::ScrollBarSetting m_bar;
    /// Open ran the activation sequence already; the window system's activation that follows
    /// must not read the page a second time.
    bool m_skipNextActivation = false;
    QPointer<QWindow> m_lastFocusWindow;
    /// The main window was not yet framed when the viewer was placed: its first move or
    /// resize (the window manager framing and placing it) places the viewer again.
    QPointer<QWidget> m_placeWithHost;
    /// The page was opened at a hit since NextHit began.
    bool m_openedAtHit = false;
    /// The hit marked in the page shown, if any.
    struct HitMark {
        int64_t position = 0;
        int64_t length = 0;
    };
    std::optional<HitMark> m_hitMark;
    /// The user chose to drop the edits of the page shown (it is about to be replaced).
    bool m_editsDropped = false;
    /// The file and place of the page shown, which the main window's next request for a
    /// file or position replaces in the ViewerState before the viewer hears of it.
    struct PagePlace {
        std::string path;
        int64_t start = 0;
        int64_t foundOffset = 0;
    };
    [[nodiscard]] PagePlace CurrentPlace() const;
    void SetPlace(const PagePlace& place);
    PagePlace m_shown;
    /// The caption of the page shown, before the mark of an edited page.
    QString m_caption;
    void ShowEditMark();

    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QFrame* m_frame1 = nullptr;
    QLabel* m_label4 = nullptr;
    QLineEdit* m_txtWidth = nullptr;
    QLabel* m_label3 = nullptr;
    QScrollBar* m_hscroll1 = nullptr;
    QComboBox* m_combo1 = nullptr;
    PageTextBox* m_text1 = nullptr;

    QMenu* m_mnuFile = nullptr;
    QAction* m_mnuGoto = nullptr;
    QAction* m_mnuSave = nullptr;
    QAction* m_mnuClose = nullptr;
    QAction* m_mnuExit = nullptr;
    QMenu* m_mnuView = nullptr;
    QAction* m_mnuHex = nullptr;
    QAction* m_mnuMeta = nullptr;
};

}  // namespace zentrask::ui
