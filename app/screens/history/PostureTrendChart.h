#pragma once

#include <QWidget>

namespace stelvane {

class Clock;
class HistoryTrendViewModel;
class KitEnvironment;
class TrendCard;

// The Trends section: the trend card over the trend model, its state fresh each time the
// section is built.
class PostureTrendChart : public QWidget {
    Q_OBJECT
public:
    // The model, the clock and the kit must outlive the view.
    PostureTrendChart(
        const KitEnvironment& kit, const Clock& clock, HistoryTrendViewModel& model, QWidget* parent = nullptr);

    TrendCard& card() const { return *m_card; }

private:
    TrendCard* m_card = nullptr;
};

} // namespace stelvane
