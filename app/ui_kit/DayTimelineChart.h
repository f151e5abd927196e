#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/DayTimeline.h"
#include "app/ui_kit/CardView.h"

#include <QAbstractButton>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <vector>

namespace stelvane {

class DayCardHeader;
class KitAnimation;
class KitEnvironment;
class KitTextBlock;

struct DayTimelineSizes {
    qreal bandHeight = 24; // one lane's bars
    qreal laneSpacing = 4; // between lanes
    qreal axisLabelHeight = 14; // the hour labels under the lanes

    friend bool operator==(const DayTimelineSizes&, const DayTimelineSizes&) = default;
};

// Where the parts of a timeline `width` wide lie, lanes at the top. A bar of 62 points or
// more shows its session's start time; an hour label is drawn only with 46 points to spare
// before the right edge.
struct DayTimelineLayout {
    struct Bar {
        DayTimelineSegment segment;
        QRectF rect;
        bool showsStartTime = false;
    };
    struct HourLabel {
        int hour = 0;
        qreal x = 0;
    };
    qreal lanesHeight = 0;
    qreal chartHeight = 0; // lanes, 4 apart from the axis, and the axis
    int hourStep = 12;
    std::vector<qreal> gridlines; // x of the tick hours from 1 on
    std::vector<HourLabel> labels;
    std::vector<Bar> bars;
};

DayTimelineLayout dayTimelineLayout(const DayTimeline& timeline, qreal width, const DayTimelineSizes& sizes = {});

// Fill and border opacity of a bar at a hover progress of 0 (resting) to 1 (hovered).
struct DayTimelineBarLook {
    qreal fillOpacity = 0;
    qreal borderOpacity = 0;

    friend bool operator==(const DayTimelineBarLook&, const DayTimelineBarLook&) = default;
};
DayTimelineBarLook dayTimelineBarLook(qreal hoverProgress);

// One session's bar: a click opens the session. The pointer counts as over it only inside its
// rounded shape.
class DayTimelineBar : public QAbstractButton {
    Q_OBJECT
public:
    DayTimelineBar(const KitEnvironment& kit, QWidget* parent);

    // The bar's session, texts and whether it shows its start time.
    void setBar(const DayTimelineLayout::Bar& bar, const QString& label, const QString& startTime);
    const QUuid& sessionID() const { return m_bar.segment.sessionID; }
    const QString& startTimeText() const { return m_startTime; }
    bool showsStartTime() const { return m_bar.showsStartTime; }

    // Eases the highlight in or out over 0.12 s (at once under reduce motion).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    DayTimelineBarLook shownLook() const;
    void finishTransition();

Q_SIGNALS:
    void pointerEntered(const QUuid& session);
    void pointerLeft(const QUuid& session);

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setPointerInside(bool inside);

    DayTimelineLayout::Bar m_bar;
    QString m_startTime;
    bool m_pointerInside = false;
    bool m_highlighted = false;
    KitAnimation* m_hover = nullptr;
};

// One day's sessions as bars on lanes from midnight to midnight, coloured by score, over an
// hour axis, in a raised card. Hovering a bar highlights it; clicking it emits its session.
// A day without sessions still draws one lane, the gridlines and the labels, and says so.
class DayTimelineChart : public CardView {
    Q_OBJECT
public:
    DayTimelineChart(const KitEnvironment& kit, DayTimelineSizes sizes = {}, QWidget* parent = nullptr);
    ~DayTimelineChart() override;

    // Shows `timeline` with times in `calendar` (the container's, read at every refresh) and
    // texts in `locale`. The hovered session is kept.
    void refresh(DayTimeline timeline, Calendar calendar, LocaleFormat locale);

    const DayTimeline& timeline() const { return m_timeline; }
    const std::optional<QUuid>& hoveredSession() const { return m_hoveredSession; }
    // The bars in timeline order, placed for the current width.
    std::vector<DayTimelineBar*> bars() const;
    QWidget* lanes() const;
    bool showsEmptyNote() const;
    void finishTransitions();

Q_SIGNALS:
    void sessionActivated(const QUuid& session);

private:
    class Plot;

    void setHoveredSession(std::optional<QUuid> session);

    const KitEnvironment& m_kit;
    DayTimeline m_timeline;
    std::optional<Calendar> m_calendar;
    std::optional<LocaleFormat> m_locale;
    std::optional<QUuid> m_hoveredSession;
    DayCardHeader* m_header = nullptr;
    Plot* m_plot = nullptr;
    KitTextBlock* m_emptyNote = nullptr;
};

} // namespace stelvane
