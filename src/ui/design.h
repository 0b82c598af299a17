// What both windows are built from: the design's twips and font, named controls and menu
// entries, and the two ways their controls' texts stand for bytes.
#pragma once

#include <QFont>
#include <QKeySequence>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QMenu;
class QStyle;

namespace zentrask::ui {

/// Twips to a pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

[[nodiscard]] int Pixels(int twips);
[[nodiscard]] int Twips(int pixels);

/// Sets the widget's geometry from the design's twips.
void Place(QWidget* widget, int left, int top, int width, int height);

/// A new control of parent under the design's name (members of a control array share theirs).
template <typename T>
T* Named(QWidget* parent, const char* name) {
    T* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// A new entry of menu under the design's name, with its caption and Ctrl shortcut.
QAction* MakeAction(QMenu* menu, const char* name, const char* caption,
                    const QKeySequence& shortcut = {});

/// The application's style, but with check-box indicators no taller than their check box: the
/// design's boxes are 13 pixels high, and a taller indicator loses its bottom edge. owner owns
/// the style; it must outlive the widgets that use it.
[[nodiscard]] QStyle* MakeFittedIndicatorStyle(QObject* owner);

/// The windows' font: MS Sans Serif 8.25 points bold where it exists, else the nearest face in
/// width (the design's columns and captions were measured in it).
[[nodiscard]] QFont DesignFont();

/// File names: native bytes shown with the locale's decoding.
[[nodiscard]] QString FromNative(const std::string& bytes);
[[nodiscard]] std::string ToNative(const QString& text);

/// Typed texts (the Find and Replace boxes): the text in the locale's encoding. Nothing when
/// the encoding cannot hold one of its characters, which never becomes another byte.
[[nodiscard]] std::optional<std::string> TypedBytes(const QString& text);
/// The first character of text that the locale's encoding cannot hold; empty when none.
[[nodiscard]] QString FirstUnheldCharacter(const QString& text);
/// The box text whose TypedBytes are bytes (a recalled entry); nothing when they are no text
/// in the locale's encoding.
[[nodiscard]] std::optional<QString> TypedText(std::string_view bytes);

/// Page texts and display cells: one character for each byte.
[[nodiscard]] QString FromLatin1(std::string_view bytes);
[[nodiscard]] std::string Latin1(const QString& text);

}  // namespace zentrask::ui
