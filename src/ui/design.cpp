// What both windows are built from: the design's twips and font, named controls and menu
// entries, and the two ways their controls' texts stand for bytes.
#include "ui/design.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProxyStyle>
#include <QStringConverter>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

#include "platform/locale_encoding.h"

namespace zentrask::ui {

// Converts between the design's units and Qt's, builds the menu entries, font and indicator style,
// and carries control texts to and from bytes. Lengths are rounded to whole pixels. Texts go
// through the locale encoding, where a conversion can fail and says so with nullopt, or through
// Latin-1, one character per byte.
int Pixels(int twips) {
    return static_cast<int>(std::lround(double(twips) / kTwipsPerPixel));
}

int Twips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// The four values are rounded separately, so a right edge can lie a pixel away from the rounded
// sum of left and width.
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

namespace {

// Caps check and radio indicator sizes at the widget's height, so a 16-pixel indicator in a
// 13-pixel-high control is asked for as 13. Without a widget the base size stands.
class FittedIndicatorStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        if ((metric == PM_IndicatorHeight || metric == PM_IndicatorWidth) && widget != nullptr) {
            return std::min(size, widget->height());
        }
        return size;
    }
};

}  // namespace

QStyle* MakeFittedIndicatorStyle(QObject* owner) {
    // A proxy style owns the style it wraps, so it gets a fresh instance by name; wrapping the
    // application's own style would take that over.
    auto* style = new FittedIndicatorStyle(QStyleFactory::create(QApplication::style()->name()));
    // Setting a style on a widget does not pass ownership, so the owner must outlive the widgets
    // using it.
    style->setParent(owner);
    return style;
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

std::optional<std::string> TypedBytes(const QString& text) {
    // Qt's own conversions are UTF-8 on Unix whatever the locale says; a lone surrogate has no
    // UTF-8 form at all.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // encode returns a lazy result; storing it as a QByteArray runs the conversion, which hasError
    // below depends on.
    const QByteArray utf8 = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return platform::Utf8ToLocale(std::string_view(utf8.constData(), utf8.size()));
}

QString FirstUnheldCharacter(const QString& text) {
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair is tested as one character, because either half alone would be refused.
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        if (!TypedBytes(character))
            return character;
        at += length;
    }
    return {};
}

std::optional<QString> TypedText(std::string_view bytes) {
    const std::optional<std::string> utf8 = platform::LocaleToUtf8(bytes);
    if (!utf8)
        return std::nullopt;
    // The explicit length keeps NUL bytes inside the text.
    return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
}

QString FromLatin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Undoes FromLatin1 exactly; characters above U+00FF have no Latin-1 byte and do not survive.
std::string Latin1(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace zentrask::ui
