/*
 * Places a day's sessions as bars on lanes and lets the pointer highlight and open them.
 * dayTimelineLayout() works out the geometry without a widget; Plot runs it after a refresh or a
 * resize and then fits its row of bar buttons to the result. Hover goes up and comes back down: a
 * bar reports the pointer, the chart stores the session, and the chart then tells the bars which
 * of them is highlighted. The highlight therefore belongs to a session, not to a button, and
 * survives buttons being reused for other sessions.
 */
#include "app/ui_kit/DayTimelineChart.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "shared/ScoreBand.h"
#include "shared/TypeRamp.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cmath>

namespace stelvane {

namespace {

constexpr int contentSpacing = 10;
constexpr qreal axisGap = 4;
constexpr qreal minimumBarWidth = 4;
constexpr qreal startTimeMinimumWidth = 62;
constexpr qreal labelRoom = 46;
constexpr int unmeasuredStep = 12;
constexpr qreal trackRadius = 8;
constexpr qreal trackOpacity = 0.04;
constexpr qreal gridlineOpacity = 0.1;
constexpr qreal barRadius = 5;
constexpr qreal barBorderWidth = 1.5;
constexpr qreal startTimePadding = 5;
constexpr std::chrono::milliseconds hoverEasing{120};

QFont smallFont()
{
    return TypeRamp::font(TextStyle::caption2);
}

QPainterPath barShape(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, barRadius, barRadius);
    return shape;
}

} // namespace

DayTimelineLayout dayTimelineLayout(const DayTimeline& timeline, qreal width, const DayTimelineSizes& sizes)
{
    // An infinite, NaN or negative width becomes 0, which selects the 12-hour step and leaves no
    // room for labels.
    const qreal available = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
    // A day without sessions still gets one lane. With the default sizes three lanes are 2 × 4 + 3
    // × 24 = 80 high, and the chart is 80 + 4 + 14 = 98.
    const auto lanes = static_cast<qreal>(std::max<qint64>(timeline.laneCount, 1));
    DayTimelineLayout layout;
    layout.lanesHeight = (lanes - 1) * sizes.laneSpacing + lanes * sizes.bandHeight;
    layout.chartHeight = layout.lanesHeight + axisGap + sizes.axisLabelHeight;
    layout.hourStep = dayAxisHourStep(available, unmeasuredStep);
    for (const int hour : dayAxisTickHours(layout.hourStep)) {
        const qreal x = hour / 24.0 * available;
        // Midnight has no gridline, as it would lie on the track's left edge.
        if (hour >= 1) {
            layout.gridlines.push_back(x);
        }
        // On an 80-point axis the step is 12 and noon lies at 40; its label would need 40 + 46 =
        // 86, so noon keeps its gridline but loses its label.
        if (available >= x + labelRoom) {
            layout.labels.push_back({hour, x});
        }
    }
    for (const DayTimelineBand& band : timeline.bands(available, minimumBarWidth)) {
        const auto lane = static_cast<qreal>(band.segment.lane);
        // With the default sizes lane 2 starts at 2 × (24 + 4) = 56. The bars keep the order of
        // the bands, which relayout() relies on to pair them with buttons.
        layout.bars.push_back({.segment = band.segment,
            .rect = QRectF(band.x, lane * (sizes.bandHeight + sizes.laneSpacing), band.width, sizes.bandHeight),
            .showsStartTime = band.width >= startTimeMinimumWidth});
    }
    return layout;
}

DayTimelineBarLook dayTimelineBarLook(qreal hoverProgress)
{
    // The clamp holds the fill within 0.3 to 0.45 and the border within 0.8 to 1, whatever
    // progress comes in; halfway gives 0.375 and 0.9.
    const qreal progress = std::clamp(hoverProgress, 0.0, 1.0);
    return {.fillOpacity = 0.3 + 0.15 * progress, .borderOpacity = 0.8 + 0.2 * progress};
}

DayTimelineBar::DayTimelineBar(const KitEnvironment& kit, QWidget* parent)
    : QAbstractButton(parent)
    , m_hover(new KitAnimation(&kit.reduceMotion(), this))
{
    // Without tracking, moves arrive only while a mouse button is held, and the hover could not
    // follow the rounded shape.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    connect(m_hover, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void DayTimelineBar::setBar(const DayTimelineLayout::Bar& bar, const QString& label, const QString& startTime)
{
    m_bar = bar;
    m_startTime = startTime;
    // A widget needs whole pixels, so the geometry is rounded outward while m_bar keeps the exact
    // rectangle. A bar from 10.4 to 30.7 gets a widget from 10 to 31 and is painted 0.4 inside its
    // left edge.
    setGeometry(bar.rect.toAlignedRect());
    setToolTip(plainToolTip(label));
    Accessibility::describe(*this, {label, {}, QStringLiteral("Opens this session")}, QAccessible::Button);
    update();
}

void DayTimelineBar::setHighlighted(bool highlighted)
{
    // relayout() calls this for each bar on every pass, so an unchanged state must not start
    // another animation.
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    m_hover->animateTo(highlighted ? 1 : 0, hoverEasing, easeOutCurve());
}

DayTimelineBarLook DayTimelineBar::shownLook() const
{
    return dayTimelineBarLook(m_hover->value());
}

void DayTimelineBar::finishTransition()
{
    m_hover->jumpToEnd();
}

bool DayTimelineBar::hitButton(const QPoint& position) const
{
    // m_bar.rect is in the plot's coordinates and the position in the button's, so the shape is
    // moved back by pos(). QAbstractButton asks this for clicks as well, which makes the cut-off
    // corners inert.
    return barShape(m_bar.rect.translated(-QPointF(pos()))).contains(QPointF(position));
}

void DayTimelineBar::enterEvent(QEnterEvent* event)
{
    // The pointer can enter the widget at a corner outside the shape; the hover then starts with a
    // later move that reaches the shape.
    setPointerInside(hitButton(event->position().toPoint()));
    QAbstractButton::enterEvent(event);
}

void DayTimelineBar::mouseMoveEvent(QMouseEvent* event)
{
    setPointerInside(hitButton(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void DayTimelineBar::leaveEvent(QEvent* event)
{
    setPointerInside(false);
    QAbstractButton::leaveEvent(event);
}

void DayTimelineBar::setPointerInside(bool inside)
{
    // Many moves inside the shape give one pointerEntered, and pointerLeft follows only after it.
    if (m_pointerInside == inside) {
        return;
    }
    m_pointerInside = inside;
    if (inside) {
        Q_EMIT pointerEntered(sessionID());
    } else {
        Q_EMIT pointerLeft(sessionID());
    }
}

void DayTimelineBar::paintEvent(QPaintEvent*)
{
    const QRectF face = m_bar.rect.translated(-QPointF(pos()));
    const QColor colour
        = scoreBandColor(scoreBandOfValue(static_cast<double>(m_bar.segment.score))).resolved(palette());
    const DayTimelineBarLook look = shownLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(barShape(face), Color::withOpacity(colour, look.fillOpacity));
    // Stroked inside the edge: the line's outer side lies on the bar's.
    const qreal inset = barBorderWidth / 2;
    QPainterPath border;
    // Half the 1.5 line is 0.75, so the path moves in by that much and its radius drops from 5 to
    // 4.25, keeping both curves around the same centre.
    border.addRoundedRect(face.adjusted(inset, inset, -inset, -inset), barRadius - inset, barRadius - inset);
    painter.strokePath(border, QPen(Color::withOpacity(colour, look.borderOpacity), barBorderWidth));
    if (m_bar.showsStartTime) {
        const QRectF text = face.adjusted(startTimePadding, 0, -startTimePadding, 0);
        painter.setFont(smallFont());
        painter.setPen(Color::primaryLabel.resolved(palette()));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(smallFont()).elidedText(m_startTime, Qt::ElideRight, text.width()));
    }
}

// The lanes and the axis: draws the track, the gridlines and the hour labels, and places the
// bars over them for its width.
class DayTimelineChart::Plot : public QWidget {
public:
    Plot(DayTimelineChart& chart, DayTimelineSizes sizes)
        : m_chart(chart)
        , m_sizes(sizes)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Recomputes the layout for the current width, then reuses, adds or deletes buttons to match
    // it. Calendar and locale are dereferenced once per bar, so both must be set whenever the
    // timeline yields bars.
    void relayout()
    {
        m_layout = dayTimelineLayout(m_chart.m_timeline, width(), m_sizes);
        // This may resize the plot and so run relayout() again from resizeEvent(). The height
        // depends on the lanes and sizes alone, so the inner pass asks for the same height and the
        // nesting ends.
        setFixedHeight(coveringPixels(m_layout.chartHeight));
        setAccessibleName(m_chart.m_timeline.accessibilitySummary());
        while (m_bars.size() > m_layout.bars.size()) {
            delete m_bars.back();
            m_bars.pop_back();
        }
        while (m_bars.size() < m_layout.bars.size()) {
            auto* bar = new DayTimelineBar(m_chart.m_kit, this);
            connect(bar, &DayTimelineBar::pointerEntered, &m_chart,
                [this](const QUuid& session) { m_chart.setHoveredSession(session); });
            connect(bar, &DayTimelineBar::pointerLeft, &m_chart, [this](const QUuid& session) {
                // A leave that arrives after the pointer entered another bar keeps the newer hover.
                if (m_chart.m_hoveredSession == session) {
                    m_chart.setHoveredSession(std::nullopt);
                }
            });
            // The session is read from the bar at the click, not captured here, since the button
            // may show another session by then.
            connect(bar, &QAbstractButton::clicked, &m_chart,
                [&chart = m_chart, bar] { Q_EMIT chart.sessionActivated(bar->sessionID()); });
            // A child added to a parent that is already visible stays hidden until it is shown.
            bar->show();
            m_bars.push_back(bar);
        }
        for (std::size_t i = 0; i < m_bars.size(); ++i) {
            const DayTimelineLayout::Bar& bar = m_layout.bars[i];
            const Calendar& calendar = *m_chart.m_calendar;
            const LocaleFormat& locale = *m_chart.m_locale;
            m_bars[i]->setBar(bar, bar.segment.accessibilityLabel(calendar, locale),
                locale.date(bar.segment.startDate, u"jmm", calendar.timeZone()));
            // Compared afresh on each pass, because button i may now stand for a different
            // session.
            const bool hovered = m_chart.m_hoveredSession == bar.segment.sessionID;
            m_bars[i]->setHighlighted(hovered);
        }
        update();
    }

    const std::vector<DayTimelineBar*>& bars() const { return m_bars; }

    QSize sizeHint() const override { return QSize(320, coveringPixels(m_layout.chartHeight)); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Before the first refresh() a resize is ignored; refresh() then lays out at the width the
        // plot has by that time.
        if (m_chart.m_calendar) {
            relayout();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        const QColor primary = Color::primaryLabel.resolved(palette());
        const qreal lanesHeight = m_layout.lanesHeight;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(0, 0, width(), lanesHeight), trackRadius, trackRadius);
        painter.fillPath(track, Color::withOpacity(primary, trackOpacity));
        for (const qreal x : m_layout.gridlines) {
            painter.fillRect(QRectF(x, 0, 1, lanesHeight), Color::withOpacity(primary, gridlineOpacity));
        }
        if (!m_chart.m_calendar || !m_chart.m_locale) {
            return;
        }
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(smallFont());
        painter.setPen(Color::secondaryLabel.resolved(palette()));
        const QFontMetricsF metrics(smallFont());
        for (const DayTimelineLayout::HourLabel& label : m_layout.labels) {
            // drawText takes a baseline at this point, so the ascent is added to put the top of
            // the text axisGap below the lanes.
            painter.drawText(QPointF(label.x, lanesHeight + axisGap + metrics.ascent()),
                DayTimeline::hourLabel(label.hour, *m_chart.m_calendar, *m_chart.m_locale));
        }
    }

private:
    DayTimelineChart& m_chart;
    DayTimelineSizes m_sizes;
    DayTimelineLayout m_layout;
    // Owned by the plot as child widgets. After relayout(), entry i shows m_layout.bars[i].
    std::vector<DayTimelineBar*> m_bars;
};

DayTimelineChart::DayTimelineChart(const KitEnvironment& kit, DayTimelineSizes sizes, QWidget* parent)
    : CardView(nullptr, CardStyle{}, parent)
    , m_kit(kit)
    , m_header(new DayCardHeader(
          QStringLiteral("Day timeline"), QStringLiteral("Midnight to midnight"), DayCardHeader::Speech::hidden))
    , m_plot(new Plot(*this, sizes))
    , m_emptyNote(new KitTextBlock(QStringLiteral("No sessions recorded on this day."),
          TypeRamp::font(TextStyle::footnote), Color::secondaryLabel))
{
    setContent(new DayCardColumn(contentSpacing, {m_header, m_plot, m_emptyNote}));
    m_plot->relayout();
}

DayTimelineChart::~DayTimelineChart() = default;

void DayTimelineChart::refresh(DayTimeline timeline, Calendar calendar, LocaleFormat locale)
{
    m_timeline = std::move(timeline);
    m_calendar = std::move(calendar);
    m_locale = std::move(locale);
    m_emptyNote->setVisible(m_timeline.segments.isEmpty());
    // Must follow the assignments above, since the plot reads the timeline, calendar and locale
    // from the chart.
    m_plot->relayout();
}

std::vector<DayTimelineBar*> DayTimelineChart::bars() const
{
    // The vector is a copy but the pointers are the plot's own; a later relayout() with fewer bars
    // deletes the surplus ones.
    return m_plot->bars();
}

QWidget* DayTimelineChart::lanes() const
{
    return m_plot;
}

bool DayTimelineChart::showsEmptyNote() const
{
    return m_emptyNote->isVisibleTo(this);
}

void DayTimelineChart::finishTransitions()
{
    for (DayTimelineBar* bar : m_plot->bars()) {
        bar->finishTransition();
    }
}

void DayTimelineChart::setHoveredSession(std::optional<QUuid> session)
{
    if (m_hoveredSession == session) {
        return;
    }
    m_hoveredSession = session;
    for (DayTimelineBar* bar : m_plot->bars()) {
        // An empty hover equals no session id, so it clears the highlight on all bars.
        bar->setHighlighted(m_hoveredSession == bar->sessionID());
    }
}

} // namespace stelvane
