#pragma once

#include "app/foundation/Scheduler.h"
#include "app/model/GuidedStretch.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitText.h"

#include <QRectF>
#include <QWidget>

#include <vector>

namespace stelvane {

class KitAnimation;
class KitEnvironment;

// Where a guided stretch stands at a moment, all derived from its start and that moment.
struct GuidedStretchLook {
    qint64 remainingSeconds = 0;
    QString timeText; // "1:05"; minutes unpadded
    qreal fraction = 0; // of the ring still to go, 0...1
    bool complete = false;

    friend bool operator==(const GuidedStretchLook&, const GuidedStretchLook&) = default;
};

GuidedStretchLook guidedStretchLook(const GuidedStretch& guide, Date now);

// "Shoulder rolls, 0:45 remaining".
QString guidedStretchRingLabel(const GuidedStretch& guide, Date now);

// Shown under the instructions once the time is up.
QString guidedStretchCompletionText();

// How long after `now` the next tick falls: at the start plus a whole number of seconds, so
// every tick lands on a change of the countdown. Always more than 0 and at most 1 s; 1 s when
// the start is not a real time.
std::chrono::nanoseconds guidedStretchTickDelay(Date startedAt, Date now);

// Where the parts of the view sit in a view `width` wide: the 52-point ring on the left, the
// column beside it 12 away with the title, each instruction wrapped, and the completion line,
// 4 apart.
struct GuidedStretchLayout {
    QSizeF size;
    QRectF ring;
    QRectF title;
    std::vector<QRectF> instructions;
    std::optional<QRectF> completion;
    WrappedText titleText;
    std::vector<WrappedText> instructionTexts;
    WrappedText completionText;
};

GuidedStretchLayout guidedStretchLayout(const Stretch& stretch, bool complete, qreal width);

// Walks the user through one stretch during a movement break: a countdown ring with the
// stretch's symbol and the time left, and beside it the title, the instructions and, once the
// time is up, the completion line. It keeps no countdown of its own: at every tick of the
// scheduler, aligned to the start plus whole seconds, it recomputes everything from the start
// and the clock's now, so a view built part way through shows the same time left. The arc
// slides linearly over each second, or jumps under reduce motion.
class GuidedStretchView : public QWidget {
    Q_OBJECT
public:
    GuidedStretchView(const KitEnvironment& kit, Scheduler& scheduler, GuidedStretch guide, QWidget* parent = nullptr);
    ~GuidedStretchView() override;

    const GuidedStretch& guide() const { return m_guide; }
    // What the last tick computed.
    const GuidedStretchLook& look() const { return m_look; }
    qreal shownFraction() const;
    void finishTransition();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Date readClock() const;
    void tick();
    void scheduleTick();
    void placeRegions();

    const KitEnvironment& m_kit;
    Scheduler& m_scheduler;
    GuidedStretch m_guide;
    GuidedStretchLook m_look;
    KitAnimation* m_fraction = nullptr;
    TaskHandle m_nextTick;
    AccessibleRegion* m_ring = nullptr;
    std::vector<AccessibleRegion*> m_texts; // title, instructions, completion
};

} // namespace stelvane
