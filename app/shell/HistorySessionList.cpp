#include "app/shell/HistorySessionList.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/LocaleFormat.h"
#include "app/foundation/Rounding.h"
#include "app/model/DurationFormat.h"
#include "app/screen_models/HistoryViewModel.h"

namespace stelvane {

HistorySessionList::HistorySessionList(
    const HistoryViewModel& history, const CalendarSource& calendars, QWidget* parent)
    : QListWidget(parent)
    , m_history(history)
    , m_calendars(calendars)
{
    setObjectName(QStringLiteral("historySessionList"));
    setSelectionMode(QAbstractItemView::NoSelection);
    showSessions();
    connect(&m_history, &HistoryViewModel::changed, this, &HistorySessionList::showSessions);
}

QString HistorySessionList::lineText(
    const PostureSession& session, const Calendar& calendar, const LocaleFormat& locale)
{
    const auto score = roundedInteger<qint64>(session.goodFraction() * 100.0);
    return QStringLiteral("%1 \u00B7 %2 \u00B7 %3")
        .arg(locale.date(session.startDate, u"yMMMdjmm", calendar.timeZone()), formatDuration(session.totalDuration()),
            score ? QStringLiteral("%1%").arg(*score) : QStringLiteral("\u2014"));
}

void HistorySessionList::showSessions()
{
    const Calendar& calendar = m_calendars.current();
    const LocaleFormat locale(calendar.locale());
    const QList<PostureSession>& sessions = m_history.sessions();
    while (count() > sessions.size()) {
        delete takeItem(count() - 1);
    }
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const QString text = lineText(sessions[i], calendar, locale);
        if (i < count()) {
            if (item(static_cast<int>(i))->text() != text) {
                item(static_cast<int>(i))->setText(text);
            }
        } else {
            addItem(text);
        }
    }
}

} // namespace stelvane
