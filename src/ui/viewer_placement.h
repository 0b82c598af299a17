// Where the viewer window goes: beside the main window, up to the screen's right edge.
#pragma once

#include <QRect>

namespace zentrask::ui {

/// The narrowest viewer that still shows its controls where the design put them: the right
/// edge of the row of controls at the top (Frame1's design left plus its width), in pixels.
inline constexpr int kViewerMinimumWidth = 601;

/// The viewer's outer geometry: the main window's top and height, its left at the main
/// window's right edge and its width up to 25 twips short of the screen's right edge. When
/// that leaves less than kViewerMinimumWidth (the main window reaches or passes the screen's
/// right edge), the viewer takes that width (the screen's, when narrower) at the screen's right
/// edge instead, covering part of the main window.
[[nodiscard]] QRect PlaceViewer(const QRect& host, const QRect& screen);

}  // namespace zentrask::ui
