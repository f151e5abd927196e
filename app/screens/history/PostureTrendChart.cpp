/*
 * Wraps a single TrendCard in a layout without margins, so the card fills the widget, which
 * becomes its parent and deletes it.
 */
#include "app/screens/history/PostureTrendChart.h"

#include "app/screens/history/TrendCard.h"

#include <QVBoxLayout>

namespace stelvane {

PostureTrendChart::PostureTrendChart(
    const KitEnvironment& kit, const Clock& clock, HistoryTrendViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_card(new TrendCard(kit, clock, model))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
}

} // namespace stelvane
