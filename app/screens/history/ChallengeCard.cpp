/*
 * Builds a row of a symbol, a text column with a progress bar, and a figure, then fills it from a
 * `ChallengeCardContent`. The caption is fixed, while the parts that change are kept as members so
 * that `setContent` can update them in place. The constructor leaves title, description and figure
 * blank until the first `setContent`.
 */
#include "app/screens/history/ChallengeCard.h"

#include "app/screens/history/ScreenParts.h"
#include "app/screens/history/SymbolMark.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/XPBar.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>

namespace stelvane {

namespace {

constexpr int rowSpacing = 16;
constexpr int textSpacing = 4;
constexpr int barMaximumWidth = 320;
constexpr int barHeight = 5;
constexpr int barTopPadding = 4;

} // namespace

ChallengeCard::ChallengeCard(const KitEnvironment& kit, QWidget* parent)
    : CardView(nullptr, {}, parent)
{
    m_symbol = SymbolMark::cardLeading(kit, Color::accentTeal);
    m_title = ScreenParts::text({}, TypeRamp::font(TextStyle::headline), Color::primaryLabel);
    m_description = ScreenParts::text({}, TypeRamp::font(TextStyle::callout), Color::secondaryLabel);
    m_bar = new XPBar;
    m_bar->setFixedHeight(barHeight);
    m_bar->setMaximumWidth(barMaximumWidth);
    // Grows with the column up to 320 wide, at a fixed height of 5.
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_figure = ScreenParts::text({}, TypeRamp::compactNumber(), Color::primaryLabel);
    // Held at its size hint, so a narrow card takes width from the text column and not from the
    // figure.
    m_figure->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* texts = new QWidget;
    QBoxLayout* column = ScreenParts::stack(texts, textSpacing);
    column->addWidget(ScreenParts::text(
        QStringLiteral("This week's challenge"), TypeRamp::font(TextStyle::caption), Color::secondaryLabel));
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addSpacing(barTopPadding);
    column->addWidget(m_bar);

    auto* content = new QWidget;
    QBoxLayout* row = ScreenParts::stack(content, rowSpacing, true);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    row->addWidget(m_figure, 0, Qt::AlignVCenter);
    // The base's `setContent`, hidden by this class's own, takes the assembled row.
    CardView::setContent(content);
    Accessibility::describe(*this, {}, QAccessible::StaticText);
}

void ChallengeCard::setContent(const ChallengeCardContent& content)
{
    m_content = content;
    m_symbol->setSymbol(content.symbol);
    m_title->setText(content.title);
    m_description->setText(content.description);
    m_bar->setFraction(content.fraction);
    m_figure->setText(content.figure);
    // The figure's width comes from its size hint, so the row must measure it again when the text
    // changes.
    m_figure->updateGeometry();
    Accessibility::describe(*this, {.name = content.accessibleLabel()}, QAccessible::StaticText);
}

} // namespace stelvane
