#pragma once

#include <QLabel>

namespace stelvane {

class HistoryTrendViewModel;

// The main window's interim trends: the range, its tracked days and the three averages over
// its tracked days, as plain text lines kept in step with the trend model.
class TrendRangeText final : public QLabel {
    Q_OBJECT
public:
    // `trend` must outlive the label.
    explicit TrendRangeText(HistoryTrendViewModel& trend, QWidget* parent = nullptr);

    // The lines shown; an em dash stands for an average without tracked days.
    static QString textOf(const HistoryTrendViewModel& trend);

private:
    void showRange();

    HistoryTrendViewModel& m_trend;
};

} // namespace stelvane
