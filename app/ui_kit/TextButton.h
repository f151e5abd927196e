#pragma once

#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QAbstractButton>

#include <optional>

namespace stelvane {

// How a text button writes its title: plain in the primary label colour, quiet in the secondary
// one, or as a link in the accent, underlined while the pointer is over it.
enum class TextButtonStyle { plain, secondary, link };

struct TextButtonColors {
    QColor title;
    qreal opacity = 1; // of the whole button: 0.6 while pressed, 0.45 when disabled
};

TextButtonColors textButtonColors(TextButtonStyle style, bool pressed, bool enabled, ColorScheme scheme);

// A button that is only its title, with no chrome: "Back" in a step-by-step flow, or a link
// that opens something outside the window. The title is drawn verbatim (no & mnemonic), with 8
// of room at the sides and 4 above and below, where the keyboard focus draws its ring.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(const QString& title, TextButtonStyle style, QWidget* parent = nullptr);

    TextButtonStyle style() const { return m_style; }
    // The title's text style; body unless set. The weight is the style's own unless given.
    TextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(TextStyle textStyle, std::optional<FontWeight> weight = std::nullopt);
    bool isHovering() const { return m_pointerInside && isEnabled(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    TextButtonStyle m_style;
    TextStyle m_textStyle = TextStyle::body;
    std::optional<FontWeight> m_weight;
    bool m_pointerInside = false;
};

} // namespace stelvane
