// What the viewer window needs of the main window, so that it never reaches into its widgets.
#pragma once

#include <QRect>
#include <QWidget>
#include <string>

namespace zentrask::ui {

/// Implemented by the main window. The results list is the main window's list of hits; its
/// "current line" is the line that the main window's selection handling opens the viewer at.
class ViewerHost {
  public:
    virtual ~ViewerHost() = default;

    /// The main window's outer geometry on the screen, for placing the viewer beside it.
    [[nodiscard]] virtual QRect HostGeometry() const = 0;
    /// The main window itself, whose frame the viewer waits for when it opens before the
    /// window manager has framed and placed it; nothing when there is none to watch.
    [[nodiscard]] virtual QWidget* HostWindow() = 0;

    /// Lines in the results list.
    [[nodiscard]] virtual int ResultCount() const = 0;
    /// The results list's current line, -1 when there is none.
    [[nodiscard]] virtual int CurrentResult() const = 0;
    /// Makes line index the current (and only selected) line, which runs the main window's
    /// selection handling and so opens the viewer at that hit; -1 clears the selection and
    /// opens nothing. Indices outside -1 .. ResultCount() - 1 are ignored.
    virtual void SelectResult(int index) = 0;

    /// Puts text into the find box and runs a find-only search over the main window's chosen
    /// files, as Find All does; returns when the run has ended.
    virtual void FindFromViewer(const std::string& text) = 0;

    /// True while the main window runs a find, a replace or a listing (its busy state).
    [[nodiscard]] virtual bool IsBusy() const = 0;

    /// Brings the main window to the front.
    virtual void RaiseHost() = 0;

    /// Ends the whole program at once, without the unload handling of either window.
    virtual void ExitProgram() = 0;
};

}  // namespace zentrask::ui
