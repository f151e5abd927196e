#pragma once

#include "app/screen_models/StatTrend.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace stelvane {

class KitAnimation;
class KitEnvironment;

// What a stat card shows. Texts are drawn verbatim.
struct StatCardContent {
    QString title = {};
    QString value = {};
    std::optional<QString> caption = std::nullopt;
    std::optional<QString> systemImage = std::nullopt; // a symbol before the title
    DynamicColor accent = Color::accentTeal; // the symbol and the hover border
    std::optional<StatTrend> trend = std::nullopt;
    StatDensity density = StatDensity::regular;

    friend bool operator==(const StatCardContent&, const StatCardContent&) = default;
};

// Compact 10 with the compact number (title-2), regular 14 with the medium number (24),
// prominent 18 with the large number (34).
int statCardPadding(StatDensity density);
QFont statCardValueFont(StatDensity density);

// "arrow.up.right", "arrow.down.right", "minus".
QString statTrendSymbol(StatTrend trend);
// "up from last period", "down from last period", "unchanged from last period".
QString statTrendSpokenText(StatTrend trend);

// Labelled by the title; the value joins the value, the caption and the trend's words that
// are present with ", ". The arrow itself is never read.
AccessibleText statCardAccessibleText(const StatCardContent& content);

// The value shrinks to half its size, the title to 0.85 of it, before either is elided.
inline constexpr qreal statCardValueMinimumScale = 0.5;
inline constexpr qreal statCardTitleMinimumScale = 0.85;

// Where the parts of a card `width` wide lie, in the card widget's coordinates (room for the
// shadow included). The height does not depend on the width.
struct StatCardLayout {
    QRectF surface;
    std::optional<QRectF> symbol;
    QRectF title;
    FittedText titleText;
    std::optional<QRectF> trend;
    QRectF value;
    FittedText valueText;
    // A caption, or a one-space line that keeps regular and prominent cards of a row at one
    // height; compact cards without a caption have none.
    std::optional<QRectF> caption;
    QString captionText;
    QSizeF size; // of the whole widget
};

StatCardLayout statCardLayout(const StatCardContent& content, qreal width);

// The narrowest card, room for the shadow included, on which the title, the value and the
// caption each show whole on their line: the title and the value at the smallest size they
// may shrink to, the caption at its size. A grid of cards keeps its columns at least this wide.
qreal statCardFittingWidth(const StatCardContent& content);

// The metric tile: a raised card with a header line (optional symbol in the accent, the
// title, the trend arrow at the trailing end), the value in large digits and a caption line.
// While the pointer is over it a 1-point border in the accent at 0.35 eases in over 0.12 s (at
// once under reduce motion). It takes all the width it is given; its height is fixed by the
// density and whether it has a caption line.
class StatCard : public QWidget {
    Q_OBJECT
public:
    using Trend = StatTrend;
    using Density = StatDensity;

    StatCard(const KitEnvironment& kit, StatCardContent content, QWidget* parent = nullptr);
    ~StatCard() override;

    const StatCardContent& content() const { return m_content; }
    void setContent(StatCardContent content);

    bool isHovering() const { return m_hovering; }
    // The border's opacity drawn right now, part way through an easing: 0 to 0.35.
    qreal shownBorderOpacity() const;
    // The trend arrow's opacity drawn right now; it fades in and out with the trend.
    qreal shownTrendOpacity() const;
    void finishTransition();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    const KitEnvironment& m_kit;
    StatCardContent m_content;
    bool m_hovering = false;
    std::optional<StatTrend> m_drawnTrend; // the trend, or the one fading out
    KitAnimation* m_border = nullptr;
    KitAnimation* m_trendOpacity = nullptr;
};

} // namespace stelvane
