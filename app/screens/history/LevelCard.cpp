/*
 * Stacks the level's header, progress bar, ladder and a fixed explanatory text in one card. The
 * constructor builds the parts empty, and setLevel passes each value on to the part that shows it.
 */
#include "app/screens/history/LevelCard.h"

#include "app/screens/history/LevelLadder.h"
#include "app/screens/history/ScreenParts.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/XPBar.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>

namespace stelvane {

namespace {

constexpr int cardSpacing = 12;
constexpr int barHeight = 6;

} // namespace

// The base starts with no content because the parts are built in the body, and the finished column
// is handed over at the end.
LevelCard::LevelCard(QWidget* parent)
    : CardView(nullptr, {}, parent)
{
    m_title = ScreenParts::text({}, TypeRamp::font(TextStyle::title3, FontWeight::semibold), Color::primaryLabel);
    m_xp = ScreenParts::text({}, TypeRamp::font(TextStyle::callout), Color::secondaryLabel);
    // Fixed width keeps the XP text at its size hint, while the title, with stretch 1, takes the
    // rest of the line.
    m_xp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* header = new QWidget;
    QBoxLayout* headerRow = ScreenParts::stack(header, 8, true);
    headerRow->addWidget(m_title, 1, Qt::AlignBottom);
    headerRow->addWidget(m_xp, 0, Qt::AlignBottom);

    m_bar = new XPBar;
    m_bar->setFixedHeight(barHeight);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ladder = new LevelLadder;

    auto* content = new QWidget;
    QBoxLayout* column = ScreenParts::stack(content, cardSpacing);
    column->addWidget(header);
    column->addWidget(m_bar);
    column->addWidget(m_ladder);
    column->addWidget(ScreenParts::text(QStringLiteral("Earn XP for 10-minute sessions, movement breaks, balanced days "
                                                       "and weeks that beat the week before."),
        TypeRamp::font(TextStyle::caption), Color::secondaryLabel));
    CardView::setContent(content);
}

// The title and index arrive separately, so the caller must take both from the same level. The
// index counts from zero: 2 marks the third rung.
void LevelCard::setLevel(const QString& title, const QString& xp, double fraction, qint64 index)
{
    m_title->setText(title);
    m_xp->setText(xp);
    // Tells the header row to ask for the width again, since the fixed-width XP text may now need
    // more or less room.
    m_xp->updateGeometry();
    m_bar->setFraction(fraction);
    m_ladder->setCurrentIndex(index);
}

} // namespace stelvane
