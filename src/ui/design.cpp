// What both windows are built from: the design's twips and font, named controls and menu
// entries, and the two ways their controls' texts stand for bytes.
#include "ui/design.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <cmath>

namespace zentrask::ui {

int Pixels(int twips) {
    return static_cast<int>(std::lround(double(twips) / kTwipsPerPixel));
}

int Twips(int pixels) {
    return pixels * kTwipsPerPixel;
}

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

QAction* MakeAction(QMenu* menu, const char* name, const char* caption,
                    const QKeySequence& shortcut) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

QFont DesignFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

QString FromNative(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string ToNative(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

QString FromLatin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Latin1(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace zentrask::ui
