/*
 * Shows the insights model's week as plain lines in one label. Each change of the model builds the
 * whole text anew, and the label is touched just when the text differs.
 */
#include "app/shell/InsightsWeekText.h"

#include "app/screen_models/InsightsViewModel.h"

#include <QStringList>

namespace stelvane {

InsightsWeekText::InsightsWeekText(InsightsViewModel& insights, QWidget* parent)
    : QLabel(parent)
    , m_insights(insights)
{
    setObjectName(QStringLiteral("insightsWeekText"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    showWeek();
    connect(&m_insights, &InsightsViewModel::changed, this, &InsightsWeekText::showWeek);
}

QString InsightsWeekText::textOf(const InsightsViewModel& insights)
{
    QStringList lines{insights.weekRangeLabel(),
        QStringLiteral("Score %1 \u00B7 sessions %2").arg(insights.weekScoreText(), insights.weekSessionCountText()),
        insights.breaksText(), insights.movementStreakText()};
    // The model may have no text for the earlier week or the comparison; the line is then left
    // out, not blank.
    if (const auto prior = insights.priorWeekText()) {
        lines.append(QStringLiteral("Breaks: %1").arg(*prior));
    }
    if (const auto comparison = insights.weekComparisonText()) {
        lines.append(*comparison);
    }
    return lines.join(QLatin1Char('\n'));
}

void InsightsWeekText::showWeek()
{
    const QString text = textOf(m_insights);
    // Leaving an equal text alone keeps what the user has selected in it.
    if (text != this->text()) {
        setText(text);
    }
}

} // namespace stelvane
