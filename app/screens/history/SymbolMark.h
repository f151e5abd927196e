#pragma once

#include "shared/Color.h"

#include <QWidget>

#include <optional>

namespace stelvane {

class KitEnvironment;

// A disc behind a symbol, as it is drawn: the disc's colour and opacity, or none.
struct SymbolMarkDisc {
    DynamicColor color = Color::secondaryLabel;
    qreal opacity = 0.1;

    friend bool operator==(const SymbolMarkDisc&, const SymbolMarkDisc&) = default;
};

// A symbol centred in a frame of fixed size, optionally on a disc that fills the frame's
// shorter side. Drawn in the given colour against the widget's palette; passed over by
// assistive technology, since its card reads the words beside it.
class SymbolMark : public QWidget {
    Q_OBJECT
public:
    SymbolMark(const KitEnvironment& kit, QSize frame, qreal symbolSize, DynamicColor color, QWidget* parent = nullptr);

    // The symbol at a card's leading edge: title-2 size in a frame 32 points wide, one line
    // of that size high.
    static SymbolMark* cardLeading(const KitEnvironment& kit, DynamicColor color);

    const QString& symbol() const { return m_symbol; }
    DynamicColor color() const { return m_color; }
    const std::optional<SymbolMarkDisc>& disc() const { return m_disc; }

    // Each repaints only on a real change.
    void setSymbol(const QString& symbol);
    void setSymbolSize(qreal size);
    void setColor(DynamicColor color);
    void setDisc(std::optional<SymbolMarkDisc> disc);

    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    QSize m_frame;
    qreal m_symbolSize = 0;
    DynamicColor m_color;
    QString m_symbol;
    std::optional<SymbolMarkDisc> m_disc;
};

} // namespace stelvane
