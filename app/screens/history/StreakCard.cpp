/*
 * Builds a streak card's widgets once and afterwards only changes what they show. The constructor
 * nests a column of four empty text blocks beside the symbol and hands the row to CardView. Each
 * setContent call stores the content, passes its fields to the widgets and renews the accessible
 * name from the same value, so the spoken and the visible text agree.
 */
#include "app/screens/history/StreakCard.h"

#include "app/screens/history/ScreenParts.h"
#include "app/screens/history/SymbolMark.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>

namespace stelvane {

namespace {

constexpr int rowSpacing = 12;
constexpr int textSpacing = 4;

} // namespace

StreakCard::StreakCard(const KitEnvironment& kit, QWidget* parent)
    : CardView(nullptr, {}, parent)
{
    m_symbol = SymbolMark::cardLeading(kit, Color::streakAmber);
    m_title = ScreenParts::text({}, TypeRamp::font(TextStyle::subheadline), Color::secondaryLabel);
    m_count = ScreenParts::text({}, TypeRamp::mediumNumber(), Color::primaryLabel);
    m_caption = ScreenParts::text({}, TypeRamp::font(TextStyle::caption), Color::secondaryLabel);
    m_best = ScreenParts::text({}, TypeRamp::font(TextStyle::caption), Color::tertiaryLabel);

    auto* texts = new QWidget;
    QBoxLayout* column = ScreenParts::stack(texts, textSpacing);
    for (QWidget* line : {m_title, m_count, m_caption, m_best}) {
        column->addWidget(line);
    }
    auto* content = new QWidget;
    QBoxLayout* row = ScreenParts::stack(content, rowSpacing, true);
    // Stretch 1 gives the texts the width the symbol leaves; top alignment keeps the symbol level
    // with the title when the caption wraps.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(texts, 1, Qt::AlignTop);
    // Qualified because this class's own setContent hides the base one, which takes a widget.
    CardView::setContent(content);
    Accessibility::describe(*this, {}, QAccessible::StaticText);
}

void StreakCard::setContent(const StreakCardContent& content)
{
    m_content = content;
    m_symbol->setSymbol(content.symbol);
    m_title->setText(content.title);
    m_count->setText(content.count);
    m_caption->setText(content.caption);
    m_best->setText(content.best);
    Accessibility::describe(*this, {.name = content.accessibleLabel()}, QAccessible::StaticText);
}

} // namespace stelvane
