#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/ui_kit/PaintLayer.h"
#include "app/ui_kit/TrendChartPresentation.h"

#include <QWidget>

#include <optional>

namespace stelvane {

class KitEnvironment;
class RollingText;

// Where the summary row's parts lie in a view `width` wide: the value and caption on the
// leading side, the change badge on the trailing side on the value's first baseline, and the
// chart under them.
struct TrendSummaryLayout {
    QPointF valueBaseline;
    QPointF captionBaseline;
    std::optional<QRectF> badge; // the capsule
    qreal height = 0; // of the row
};
TrendSummaryLayout trendSummaryLayout(const TrendSummary& summary, qreal width);

// The trend of one metric per day: a summary row (the average with the range label and the
// change badge, or the value and date of the day under the pointer) over a bar chart with the
// dashed average rule, y marks at 0, half and the top and date labels every few days. At least
// 220 points of chart; it grows with the height given. Pointing at the plot selects the day
// under the pointer and leaving it clears the selection; a day without data selects nothing.
class TrendChartView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal minimumChartHeight = 220;
    static constexpr qreal summarySpacing = 12; // between the summary row and the chart

    explicit TrendChartView(const KitEnvironment& kit, QWidget* parent = nullptr);
    ~TrendChartView() override;

    // Shows `data` with days in `calendar` and texts in `locale` (the user's current ones,
    // read at every refresh). The selected date is kept.
    void refresh(TrendChartData data, Calendar calendar, LocaleFormat locale);

    const TrendChartData& data() const { return m_data; }
    // The date under the pointer, as the card keeps it; the card clears it when it moves the
    // range. Announced only when it changes.
    std::optional<Date> selectedDate() const { return m_selectedDate; }
    void setSelectedDate(std::optional<Date> date);

    TrendSummary summary() const;
    // The summary's value, whose digits roll into place when it changes.
    RollingText& summaryValue() const { return *m_value; }
    // The plot's layout for the current size.
    const TrendChartLayout& chartLayout() const;
    QRectF chartArea() const;
    // How many times the bars were drawn into their layer (a repaint or a hover draws none).
    int barLayerBuilds() const { return m_barLayer.builds(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    void selectedDateChanged(std::optional<stelvane::Date> date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF chartAreaIn(const QRectF& rect) const;
    const TrendChartLayout& layoutIn(const QRectF& area) const;
    void paintSummary(QPainter& painter, const QRectF& rect, const TrendSummary& summary) const;
    void paintChart(QPainter& painter, const QRectF& area) const;
    void paintBar(QPainter& painter, const TrendChartLayout::Bar& bar) const;
    // Every bar at full opacity, drawn once per data, size, palette and pixel ratio.
    void paintBarLayer(QPainter& painter, const TrendChartLayout& layout, const QRectF& area) const;
    // After anything the summary shows may have changed.
    void summaryChanged();
    void describe();

    const KitEnvironment& m_kit;
    TrendChartData m_data;
    Calendar m_calendar;
    LocaleFormat m_locale;
    std::optional<Date> m_selectedDate;
    RollingText* m_value = nullptr;
    mutable std::optional<QRectF> m_layoutArea;
    mutable std::optional<Date> m_layoutSelection;
    mutable TrendChartLayout m_layout;
    mutable PaintLayer m_barLayer;
};

} // namespace stelvane
