#pragma once

#include <QFont>
#include <QKeySequence>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace stelvane {

// A tooltip that shows `text` literally. Qt renders a tooltip that looks like markup as rich
// text, so such a text is escaped; anything else is left as it is.
QString plainToolTip(const QString& text);

// A shortcut as the desktop writes it ("Ctrl+,"), never as glyphs.
QString shortcutText(const QKeySequence& shortcut);

// `font` made just small enough for `text` to fit `width` on one line, but never smaller than
// `minimumScale` of its size; text that still does not fit is elided by whoever draws it.
QFont shrunkToFit(const QFont& font, const QString& text, qreal width, qreal minimumScale);

// Plain text broken into lines for a width once, at word boundaries (anywhere within a word
// longer than the width), and drawn with exactly those breaks: what is measured is what is
// drawn, at any scale, so wrapped text is never cut.
class WrappedText {
public:
    WrappedText() = default;
    WrappedText(const QString& text, const QFont& font, qreal width);

    // The width given (at least the widest line) and the height of all lines.
    QSizeF size() const { return m_size; }
    int lineCount() const;
    // Draws with the painter's pen, the first line's top at `topLeft`.
    void draw(QPainter& painter, QPointF topLeft) const;

private:
    std::shared_ptr<QTextLayout> m_layout;
    QSizeF m_size;
};

} // namespace stelvane
