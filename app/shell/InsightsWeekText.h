#pragma once

#include <QLabel>

namespace stelvane {

class InsightsViewModel;

// The main window's interim insights: the shown week's label, score and sessions, the break
// and streak sentences and the comparison with the week before, as plain text lines kept in
// step with the insights model.
class InsightsWeekText final : public QLabel {
    Q_OBJECT
public:
    // `insights` must outlive the label.
    explicit InsightsWeekText(InsightsViewModel& insights, QWidget* parent = nullptr);

    // The lines shown, one per text the model has.
    static QString textOf(const InsightsViewModel& insights);

private:
    void showWeek();

    InsightsViewModel& m_insights;
};

} // namespace stelvane
