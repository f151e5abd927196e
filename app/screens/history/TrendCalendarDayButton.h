#pragma once

#include "app/screens/history/TrendCalendarDays.h"
#include "app/ui_kit/CalendarDayCell.h"

#include <chrono>

namespace stelvane {

// A day of the range calendar: its number centred in a 28-point cell, bold for today, on the
// cell shape of its state. Clickable only when the day can be chosen; neighbouring months'
// days are dimmed to 0.35.
class TrendCalendarDayButton : public CalendarDayCell {
    Q_OBJECT
public:
    static constexpr int height = 28;

    TrendCalendarDayButton(const KitEnvironment& kit, const CalendarGridDay& cell, QWidget* parent = nullptr);

    const TrendCalendarDay& day() const { return m_day; }
    // Shows the day's state; the cell shape eases to it over `duration`.
    void setDay(const TrendCalendarDay& day, const QString& accessibilityLabel, std::chrono::milliseconds duration);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter& painter, const QRectF& rect) const override;

private:
    TrendCalendarDay m_day;
};

} // namespace stelvane
