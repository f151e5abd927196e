#pragma once

#include "app/ui_kit/KitText.h"
#include "shared/Color.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace stelvane {

class KitEnvironment;

// Where a symbol label's parts sit in a box `width` wide: the symbol (as tall as a line) before
// the text, which wraps to what is left and is never cut; the group centred on the width.
struct SymbolTextLayout {
    QSizeF size;
    QRectF symbol;
    QPointF textOrigin; // top left of the wrapped text
    WrappedText text;
};

SymbolTextLayout symbolTextLayout(const QString& text, const QFont& font, qreal width);

// A symbol and a line of text in one font and colour, centred, the text wrapping under itself
// when it is long ("Upright" beside the figure, a failure beside its exclamation mark). Read as
// one static text.
class SymbolTextLabel : public QWidget {
    Q_OBJECT
public:
    SymbolTextLabel(const KitEnvironment& kit, QFont font, DynamicColor color, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const QString& text() const { return m_text; }
    // Changes the label in place; the height follows.
    void setContent(const QString& symbol, const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    QFont m_font;
    DynamicColor m_color;
    QString m_symbol;
    QString m_text;
};

} // namespace stelvane
