/*
 * Writes the trend model's range as five lines of text and refreshes them when the model changes.
 * textOf builds the text from the model alone, without a widget; showRange puts it into the label.
 */
#include "app/shell/TrendRangeText.h"

#include "app/foundation/Rounding.h"
#include "app/screen_models/HistoryTrendViewModel.h"

#include <QStringList>

namespace stelvane {

namespace {

QString wholeOrDash(std::optional<double> value, const QString& unit)
{
    // There are two ways to a dash: no average at all, or one that roundedInteger can't turn into
    // a whole number. The unit is added only to a number, so 42.0 with " min" gives "42 min" and a
    // dash stands alone.
    const std::optional<qint64> whole = value ? roundedInteger<qint64>(*value) : std::nullopt;
    return whole ? QString::number(*whole) + unit : QStringLiteral("\u2014");
}

} // namespace

TrendRangeText::TrendRangeText(HistoryTrendViewModel& trend, QWidget* parent)
    : QLabel(parent)
    , m_trend(trend)
{
    setObjectName(QStringLiteral("trendRangeText"));
    // Text from the model is shown literally, never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    showRange();
    connect(&m_trend, &HistoryTrendViewModel::changed, this, &TrendRangeText::showRange);
}

QString TrendRangeText::textOf(const HistoryTrendViewModel& trend)
{
    const QList<DailyTrendPoint>& points = trend.points();
    const std::optional<double> load = HistoryTrendViewModel::averageAddedNeckLoad(points);
    // The load keeps one decimal, unlike the whole numbers beside it: 4.26 reads "4.3 kg". The
    // unit belongs to the inner text, so a missing load shows just the dash.
    return QStringList{trend.rangeLabel(), trend.trackedDaysText(),
        QStringLiteral("Average score %1").arg(wholeOrDash(HistoryTrendViewModel::averageScore(points), {})),
        QStringLiteral("Average added neck load %1")
            .arg(load ? QStringLiteral("%1 kg").arg(*load, 0, 'f', 1) : QStringLiteral("\u2014")),
        QStringLiteral("Average time monitored %1")
            .arg(wholeOrDash(HistoryTrendViewModel::averageMonitoredMinutes(points), QStringLiteral(" min")))}
        .join(QLatin1Char('\n'));
}

void TrendRangeText::showRange()
{
    const QString text = textOf(m_trend);
    // The model can change without altering these lines; the label is then left alone, along with
    // any text the user has selected in it.
    if (text != this->text()) {
        setText(text);
    }
}

} // namespace stelvane
