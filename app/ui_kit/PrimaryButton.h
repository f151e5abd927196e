#pragma once

#include "shared/Color.h"

#include <QAbstractButton>

#include <optional>

class QKeyEvent;

namespace stelvane {

class KitAnimation;
class KitEnvironment;

// How a primary button is drawn in one interaction state.
struct ButtonLook {
    qreal fillOpacity = 0;
    qreal brightness = 0; // added to each colour channel of the fill
    qreal borderOpacity = 0;
    qreal scale = 1;
    qreal opacity = 1; // of the whole button

    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// Pressed beats hovered, and hover counts only while the button is enabled.
ButtonLook primaryButtonLook(bool prominent, bool pressed, bool hovered, bool enabled);

// Step by step between two looks, for the eased change from one state to the next.
ButtonLook interpolated(const ButtonLook& from, const ButtonLook& to, qreal progress);

struct ButtonColors {
    QColor fill;
    QColor border;
    QColor foreground; // title and symbol
    QColor hint; // the shortcut hint
};

// Prominent buttons write in the on-accent colour, quiet ones in their tint.
ButtonColors primaryButtonColors(const ButtonLook& look, bool prominent, const DynamicColor& tint, ColorScheme scheme);

struct PrimaryButtonContent {
    QString title; // shown verbatim
    std::optional<QString> symbol = std::nullopt;
    std::optional<QString> shortcutHint = std::nullopt;

    friend bool operator==(const PrimaryButtonContent&, const PrimaryButtonContent&) = default;
};

// Where the parts of a button sit inside `bounds`; the row is centred when the button is wider.
struct PrimaryButtonLayout {
    QSizeF naturalSize; // the content plus 14 each side and 8 above and below
    std::optional<QRectF> symbol;
    QRectF title;
    std::optional<QRectF> hint;
};

PrimaryButtonLayout primaryButtonLayout(const PrimaryButtonContent& content, const QRectF& bounds);

// The application's button for calls to action: filled ("prominent") or tinted ("quiet"),
// with hover and press feedback that eases over 0.12 s (under reduce motion too), drawn at
// 0.45 when disabled; enabling and disabling change the look at once. `fillsWidth` lets it stretch to the width it is
// given.
class PrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    PrimaryButton(const KitEnvironment& kit, PrimaryButtonContent content, QWidget* parent = nullptr);
    ~PrimaryButton() override;

    const PrimaryButtonContent& content() const { return m_content; }
    // Equal content changes nothing, so a screen may set it on every refresh.
    void setContent(PrimaryButtonContent content);
    const DynamicColor& tint() const { return m_tint; }
    void setTint(const DynamicColor& tint);
    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);
    bool fillsWidth() const { return m_fillsWidth; }
    void setFillsWidth(bool fillsWidth);

    // The state the button is in and the look it eases towards.
    bool isHovering() const { return m_pointerInside && isEnabled(); }
    ButtonLook targetLook() const;
    // The look drawn right now, part way through an easing.
    ButtonLook shownLook() const;
    // Ends a running easing at once (tests and the gallery).
    void finishTransition();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setPointerInside(bool inside);
    void startTransition();
    void contentChanged();

    const KitEnvironment& m_kit;
    PrimaryButtonContent m_content;
    DynamicColor m_tint = Color::accentTeal;
    bool m_prominent = true;
    bool m_fillsWidth = false;
    bool m_pointerInside = false;
    ButtonLook m_from;
    ButtonLook m_to;
    KitAnimation* m_transition = nullptr;
};

// Return and Enter click `button`, the default button of a view that gets the keys no control
// took; true when the key was one of them (the event is then accepted).
bool clickDefaultButton(QKeyEvent& event, QAbstractButton& button);

} // namespace stelvane
