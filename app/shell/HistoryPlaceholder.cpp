/*
 * Stacks the month title, the summary and the session list in one column, with the transfer
 * buttons on top when a file panel is given. The two labels are filled at construction and again
 * at each change the model signals. The list and the bar get the same model and follow it through
 * connections of their own, so nothing passes between them here.
 */
#include "app/shell/HistoryPlaceholder.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/shell/HistorySessionList.h"
#include "app/shell/HistoryTransferBar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace stelvane {

namespace {

QLabel* plainLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

HistoryPlaceholder::HistoryPlaceholder(HistoryViewModel& history, FilePanel* files, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_title(plainLabel(QStringLiteral("historyMonthTitle"), this))
    , m_summary(plainLabel(QStringLiteral("historyMonthSummary"), this))
    , m_sessions(new HistorySessionList(history, this))
    , m_transfers(files ? new HistoryTransferBar(history, *files, this) : nullptr)
{
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    auto* layout = new QVBoxLayout(this);
    if (m_transfers) {
        layout->addWidget(m_transfers);
    }
    layout->addWidget(m_title);
    layout->addWidget(m_summary);
    // The stretch factor gives spare height to the list rather than the labels.
    layout->addWidget(m_sessions, 1);
    // Filled directly once, as the signal reports just later changes.
    showMonth();
    connect(&m_history, &HistoryViewModel::changed, this, &HistoryPlaceholder::showMonth);
}

QString HistoryPlaceholder::monthTitle() const
{
    return m_title->text();
}

QString HistoryPlaceholder::monthSummary() const
{
    return m_summary->text();
}

void HistoryPlaceholder::showMonth()
{
    m_title->setText(m_history.monthTitle());
    m_summary->setText(HistoryViewModel::monthSummaryText(m_history.calendarMonth().stats));
}

} // namespace stelvane
