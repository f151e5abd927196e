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

// One line of text fitted to a width: the font it is drawn in, that font's size as a share of
// the size asked for, and the text as shown.
struct FittedText {
    QFont font;
    qreal scale = 1;
    QString text;
};

// Shrinks before it elides: `font` is made just small enough for `text` to fit `width` on one
// line, but never smaller than `minimumScale` of its size (taken within 0.01...1); text that
// does not fit even then is drawn at that smallest size and elided at its end.
FittedText fitToWidth(const QString& text, const QFont& font, qreal width, qreal minimumScale);

// Plain text broken into lines for a width once, at word boundaries (anywhere within a word
// longer than the width), and drawn with exactly those breaks: what is measured is what is
// drawn, at any scale, so wrapped text is never cut. Each line is aligned within the width.
// With a line limit, text that needs more lines ends the last one with an ellipsis.
class WrappedText {
public:
    WrappedText() = default;
    WrappedText(const QString& text, const QFont& font, qreal width, Qt::Alignment alignment = Qt::AlignLeft);
    WrappedText(const QString& text, const QFont& font, qreal width, Qt::Alignment alignment, int maximumLines);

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
