#pragma once

#include "app/screens/history/InsightsScreenContent.h"

#include <QList>
#include <QRectF>
#include <QWidget>

namespace stelvane {

// Where one column of the chart lies: the value over the bar over the day's letter, stacked
// from the bottom of the 150-point row, the columns sharing the width 10 apart.
struct DayScoreColumnGeometry {
    QRectF value;
    QRectF bar;
    QRectF label;
};

QList<DayScoreColumnGeometry> dayScoreGeometry(const QList<DayScoreColumn>& columns, qreal width);

// The week's daily scores as bars, one per day, in their score bands; a day without data has
// a short grey bar and no value. Today's letter is drawn in the primary colour.
class DayScoreBars : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 150;

    explicit DayScoreBars(QWidget* parent = nullptr);

    const QList<DayScoreColumn>& columns() const { return m_columns; }
    // Repaints only on a real change.
    void setBars(const QList<DayBar>& bars);

    QSize sizeHint() const override { return QSize(360, rowHeight); }
    QSize minimumSizeHint() const override { return QSize(0, rowHeight); }

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DayScoreColumn> m_columns;
};

} // namespace stelvane
