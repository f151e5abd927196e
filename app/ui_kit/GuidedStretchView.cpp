/*
 * Shows a stretch's countdown by recomputing it from the start time at each tick instead of
 * counting down. A tick derives a look from the clock and, when it differs from the last, stores
 * it, slides the arc, renews the ring's label and asks for a repaint; then it books the next tick.
 * Measuring, painting and placing the accessible regions share one layout function, so they agree
 * for the same width. They read completion from the stored look, which therefore has to be set
 * first. The kit and the scheduler are held by reference and must outlive the view.
 */
#include "app/ui_kit/GuidedStretchView.h"

#include "app/foundation/Rounding.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/RingPainting.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal ringSize = 52;
constexpr qreal ringLineWidth = 4;
// Half the ring's stroke lies outside its 52 points; the view keeps room for it.
constexpr qreal inset = ringLineWidth / 2;
constexpr qreal columnSpacing = 12;
constexpr qreal lineSpacing = 4;
constexpr qreal trackOpacity = 0.1;
constexpr auto arcSlide = std::chrono::seconds(1);
constexpr qreal naturalWidth = 320;
// Ticks are due on the start's whole seconds, but the view reads the clock this far ahead, so
// a tick that lands a hair early (start plus delay rounding down, a timer firing early) still
// shows the second it was due for.
constexpr double clockReadAhead = 0.001;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::callout, FontWeight::semibold);
}

QFont instructionFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QFont completionFont()
{
    return TypeRamp::font(TextStyle::caption, FontWeight::medium);
}

QFont timeFont()
{
    return TypeRamp::font(TextStyle::caption2, FontWeight::semibold);
}

qreal symbolSize()
{
    return TypeRamp::designSize(TextStyle::callout);
}

} // namespace

GuidedStretchLook guidedStretchLook(const GuidedStretch& guide, Date now)
{
    GuidedStretchLook look;
    look.remainingSeconds = guide.remainingSeconds(now);
    look.timeText = QString::asprintf("%lld:%02lld", static_cast<long long>(look.remainingSeconds / 60),
        static_cast<long long>(look.remainingSeconds % 60));
    // At least 1, so a stretch with no duration does not divide by zero; 45 seconds left of 60
    // give 0.75.
    const qint64 duration = std::max<qint64>(guide.stretch.durationSeconds, 1);
    look.fraction = std::clamp(static_cast<qreal>(look.remainingSeconds) / static_cast<qreal>(duration), 0.0, 1.0);
    look.complete = look.remainingSeconds == 0;
    return look;
}

QString guidedStretchRingLabel(const GuidedStretch& guide, Date now)
{
    // Both places are filled in one call, so a title that itself contains %2 is kept as written.
    return QStringLiteral("%1, %2 remaining").arg(guide.stretch.title, guidedStretchLook(guide, now).timeText);
}

QString guidedStretchCompletionText()
{
    return QStringLiteral("Nicely done. Click Done when you're ready.");
}

// An elapsed 12.3 s gives 12 + 1 - 12.3 = 0.7 s, and exactly 12 s gives a full second. A time
// before the start works too: floor(-0.4) is -1, so the wait is 0.4 s, up to the start itself.
std::chrono::nanoseconds guidedStretchTickDelay(Date startedAt, Date now)
{
    constexpr std::chrono::nanoseconds second = std::chrono::seconds(1);
    const double elapsed = now.secondsSince(startedAt);
    if (!std::isfinite(elapsed)) {
        return second;
    }
    // The next start-plus-whole-seconds strictly after now. Far from the start a double cannot
    // tell the seconds apart; the delay then falls outside (0, 1] and a plain second is used.
    const double delay = std::floor(elapsed) + 1 - elapsed;
    // At an elapsed 1e17 adding 1 changes nothing, so the delay comes out as 0 and is caught here;
    // accepting it would tick without a pause.
    const std::optional<std::chrono::nanoseconds> wait = nanosecondsFromSeconds(delay);
    if (!wait || *wait <= std::chrono::nanoseconds::zero() || *wait > second) {
        return second;
    }
    return *wait;
}

// The column starts at 2 + 52 + 12 = 66, and a view 320 wide leaves it 252. Below 68 the column is
// held at 0 and the reported width at 68. The height is at least 56, the ring with its inset on
// both sides.
GuidedStretchLayout guidedStretchLayout(const Stretch& stretch, bool complete, qreal width)
{
    GuidedStretchLayout layout;
    layout.ring = QRectF(inset, inset, ringSize, ringSize);
    const qreal left = layout.ring.right() + columnSpacing;
    const qreal column = std::max<qreal>(width - inset - left, 0);
    qreal top = inset;

    layout.titleText = WrappedText(stretch.title, titleFont(), column);
    layout.title = QRectF(QPointF(left, top), QSizeF(column, layout.titleText.size().height()));
    top = layout.title.bottom();
    for (const QString& line : stretch.instructions) {
        WrappedText text(line, instructionFont(), column);
        // The gap goes before each line, so none trails the last. A title 20 high ends at 22, and
        // a first instruction 14 high then spans 26 to 40.
        top += lineSpacing;
        layout.instructions.emplace_back(QPointF(left, top), QSizeF(column, text.size().height()));
        top += text.size().height();
        layout.instructionTexts.push_back(std::move(text));
    }
    if (complete) {
        layout.completionText = WrappedText(guidedStretchCompletionText(), completionFont(), column);
        top += lineSpacing;
        layout.completion = QRectF(QPointF(left, top), QSizeF(column, layout.completionText.size().height()));
        top += layout.completionText.size().height();
    }
    layout.size = QSizeF(std::max<qreal>(width, left + inset), std::max(top, layout.ring.bottom()) + inset);
    return layout;
}

// The look is computed from the guide and, through readClock, the scheduler, so both members must
// stay declared before it.
GuidedStretchView::GuidedStretchView(
    const KitEnvironment& kit, Scheduler& scheduler, GuidedStretch guide, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_scheduler(scheduler)
    , m_guide(std::move(guide))
    , m_look(guidedStretchLook(m_guide, readClock()))
    , m_fraction(new KitAnimation(&kit.reduceMotion(), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Puts the arc at its place for the current time, so a view built part way through does not
    // sweep up from 0.
    m_fraction->jumpTo(m_look.fraction);
    connect(m_fraction, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    m_ring
        = new AccessibleRegion({.name = guidedStretchRingLabel(m_guide, readClock())}, QAccessible::ProgressBar, this);
    // The order of this list matters: placeRegions takes the title from the front, the completion
    // line from the back and each instruction at its index + 1.
    m_texts.push_back(new AccessibleRegion({.name = m_guide.stretch.title}, QAccessible::StaticText, this));
    for (const QString& line : m_guide.stretch.instructions) {
        m_texts.push_back(new AccessibleRegion({.name = line}, QAccessible::StaticText, this));
    }
    m_texts.push_back(new AccessibleRegion({.name = guidedStretchCompletionText()}, QAccessible::StaticText, this));
    placeRegions();
    scheduleTick();
}

GuidedStretchView::~GuidedStretchView()
{
    m_nextTick.cancel();
}

qreal GuidedStretchView::shownFraction() const
{
    return m_fraction->value();
}

void GuidedStretchView::finishTransition()
{
    m_fraction->jumpToEnd();
}

Date GuidedStretchView::readClock() const
{
    return m_scheduler.now().addingSeconds(clockReadAhead);
}

void GuidedStretchView::scheduleTick()
{
    // Measured from the plain clock: with readClock's extra 1 ms, each wait would aim 1 ms ahead
    // of the whole second and use up the margin meant for early ticks.
    m_nextTick
        = m_scheduler.schedule(guidedStretchTickDelay(m_guide.startedAt, m_scheduler.now()), this, [this] { tick(); });
}

void GuidedStretchView::tick()
{
    const Date now = readClock();
    const GuidedStretchLook look = guidedStretchLook(m_guide, now);
    if (look != m_look) {
        const bool completionChanged = look.complete != m_look.complete;
        m_look = look;
        // The text changes at once and the arc follows over the second: from 45 to 44 of 60 it
        // slides from 0.75 to about 0.733, arriving as the next tick is due.
        m_fraction->animateTo(look.fraction, arcSlide, QEasingCurve::Linear);
        m_ring->setText({.name = guidedStretchRingLabel(m_guide, now)});
        // The completion line changes the height, so the parent layout is asked to measure again.
        // The regions are placed here as well, because no resize event comes if the size stays the
        // same.
        if (completionChanged) {
            updateGeometry();
            placeRegions();
        }
        update();
    }
    scheduleTick();
}

int GuidedStretchView::heightForWidth(int width) const
{
    return coveringPixels(guidedStretchLayout(m_guide.stretch, m_look.complete, width).size.height());
}

QSize GuidedStretchView::sizeHint() const
{
    return QSize(coveringPixels(naturalWidth), heightForWidth(coveringPixels(naturalWidth)));
}

void GuidedStretchView::resizeEvent(QResizeEvent*)
{
    placeRegions();
}

void GuidedStretchView::placeRegions()
{
    const GuidedStretchLayout layout = guidedStretchLayout(m_guide.stretch, m_look.complete, width());
    m_ring->setGeometry(layout.ring.toAlignedRect());
    m_texts.front()->setGeometry(layout.title.toAlignedRect());
    for (std::size_t index = 0; index < layout.instructions.size(); ++index) {
        m_texts[index + 1]->setGeometry(layout.instructions[index].toAlignedRect());
    }
    AccessibleRegion* completion = m_texts.back();
    completion->setVisible(layout.completion.has_value());
    if (layout.completion) {
        completion->setGeometry(layout.completion->toAlignedRect());
    }
}

void GuidedStretchView::paint(QPainter* painter, const QRect& rect) const
{
    const GuidedStretchLayout layout = guidedStretchLayout(m_guide.stretch, m_look.complete, rect.width());
    const QPalette& colours = palette();
    const QColor primary = Color::primaryLabel.resolved(colours);
    const QColor secondary = Color::secondaryLabel.resolved(colours);
    const QColor teal = Color::accentTeal.resolved(colours);

    painter->save();
    painter->translate(rect.topLeft());
    // The ring takes the sliding value; m_look.fraction would make the arc jump at each tick.
    paintRing(
        *painter, layout.ring, ringLineWidth, Color::withOpacity(primary, trackOpacity), QBrush(teal), shownFraction());

    // The symbol above the time, centred in the ring.
    const QFontMetricsF time(timeFont());
    const qreal symbol = symbolSize();
    // The ring's centre is at 28, so a symbol of 16 above a time line of 14 starts at 28 - 15 =
    // 13.
    const qreal stackTop = layout.ring.center().y() - (symbol + time.height()) / 2;
    const QRectF symbolRect(layout.ring.center().x() - symbol / 2, stackTop, symbol, symbol);
    painter->drawPixmap(symbolRect.topLeft(),
        m_kit.symbols().pixmap(m_guide.stretch.symbolName, symbol, teal, painterPixelRatio(*painter)));
    painter->setFont(timeFont());
    painter->setPen(secondary);
    painter->drawText(QRectF(layout.ring.left(), symbolRect.bottom(), layout.ring.width(), time.height()),
        Qt::AlignCenter | Qt::TextSingleLine, m_look.timeText);

    painter->setPen(primary);
    layout.titleText.draw(*painter, layout.title.topLeft());
    painter->setPen(secondary);
    for (std::size_t index = 0; index < layout.instructions.size(); ++index) {
        layout.instructionTexts[index].draw(*painter, layout.instructions[index].topLeft());
    }
    if (layout.completion) {
        painter->setPen(Color::goodGreen.resolved(colours));
        layout.completionText.draw(*painter, layout.completion->topLeft());
    }
    painter->restore();
}

void GuidedStretchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
