/*
 * Builds a card's row of a mark and two texts once, then restyles it in place from a
 * `BadgeTileContent`. Colours, symbol size, disc and tint all follow from the single `unlocked`
 * flag, and each is set in both cases, so a tile can be switched either way without leftovers. The
 * constructor ends by passing locked content through the same path.
 */
#include "app/screens/history/BadgeTile.h"

#include "app/screens/history/ScreenParts.h"
#include "app/screens/history/SymbolMark.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>

namespace stelvane {

namespace {

constexpr int tilePadding = 12;
constexpr int rowSpacing = 12;
constexpr int textSpacing = 2;
constexpr int markSize = 40;

} // namespace

BadgeTile::BadgeTile(const KitEnvironment& kit, QWidget* parent)
    : CardView(nullptr, CardStyle{.padding = tilePadding}, parent)
{
    m_mark = new SymbolMark(kit, QSize(markSize, markSize), 0, Color::secondaryLabel);
    m_title = ScreenParts::text({}, TypeRamp::font(TextStyle::callout, FontWeight::semibold), Color::secondaryLabel);
    m_detail = ScreenParts::text({}, TypeRamp::font(TextStyle::caption), Color::secondaryLabel);

    auto* texts = new QWidget;
    QBoxLayout* column = ScreenParts::stack(texts, textSpacing);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    auto* content = new QWidget;
    QBoxLayout* row = ScreenParts::stack(content, rowSpacing, true);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    // The stretch of 1 gives the texts the width that the 40 wide mark leaves.
    row->addWidget(texts, 1, Qt::AlignVCenter);
    // Qualified because this class's own `setContent` hides the base's, which takes the widget to
    // show.
    CardView::setContent(content);
    // Locked until told otherwise.
    setContent(BadgeTileContent{.symbol = QStringLiteral("lock.fill")});
}

void BadgeTile::setContent(const BadgeTileContent& content)
{
    m_content = content;
    const bool unlocked = content.unlocked;
    m_mark->setSymbol(content.symbol);
    m_mark->setSymbolSize(TypeRamp::designSize(unlocked ? TextStyle::title3 : TextStyle::callout));
    m_mark->setColor(unlocked ? Color::accentTeal : Color::secondaryLabel);
    m_mark->setDisc(unlocked ? SymbolMarkDisc{.color = Color::accentTeal, .opacity = 0.2}
                             : SymbolMarkDisc{.color = Color::secondaryLabel, .opacity = 0.1});
    m_title->setText(content.title);
    m_title->setColor(unlocked ? Color::primaryLabel : Color::secondaryLabel);
    m_detail->setText(content.detail);
    // The spelled-out optional gives both branches one type; an empty one means no tint.
    setTint(unlocked ? std::optional<DynamicColor>(Color::accentTeal) : std::nullopt);
    Accessibility::describe(*this, {.name = content.accessibleLabel()}, QAccessible::StaticText);
}

} // namespace stelvane
