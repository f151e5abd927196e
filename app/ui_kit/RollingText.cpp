/*
 * Animates a line of text from one value to the next, grapheme by grapheme. setText stores the old
 * and new text and restarts m_progress, whose changes are passed on as frameChanged for the owner
 * to repaint. rollingTextFrame computes the glyphs for a progress without keeping state, and paint
 * draws them.
 */
#include "app/ui_kit/RollingText.h"

#include "app/foundation/Graphemes.h"
#include "app/ui_kit/KitAnimation.h"
#include "shared/ReduceMotion.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace stelvane {

namespace {

struct Graphemes {
    QString text;
    // Offsets into text where graphemes begin, closed by the end of the text, so entry index + 1
    // is where grapheme index stops.
    QList<qsizetype> starts; // count + 1 entries

    qsizetype count() const { return starts.size() - 1; }
    QStringView at(qsizetype index) const
    {
        return QStringView(text).mid(starts[index], starts[index + 1] - starts[index]);
    }
    qreal x(qsizetype index, const QFontMetricsF& metrics) const
    {
        // Measures the whole text before the grapheme instead of adding up single widths, so
        // kerning is included.
        return metrics.horizontalAdvance(text.left(starts[index]));
    }
};

} // namespace

std::vector<RollingGlyph> rollingTextFrame(
    const QString& from, const QString& to, qreal progress, const QFontMetricsF& metrics)
{
    if (!(progress > 0) || from == to) {
        return {RollingGlyph{.text = progress > 0 ? to : from, .offset = {}, .opacity = 1}};
    }
    if (progress >= 1) {
        return {RollingGlyph{.text = to, .offset = {}, .opacity = 1}};
    }
    const Graphemes old{from, graphemeBoundaries(from)};
    const Graphemes now{to, graphemeBoundaries(to)};
    const qsizetype shorter = std::min(old.count(), now.count());
    qsizetype prefix = 0;
    while (prefix < shorter && old.at(prefix) == now.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the two shared parts from overlapping: "11" to "111" has
    // prefix 2 and suffix 0, and one new "1" rolls in. "78%" to "79%" has prefix 1 and suffix 1,
    // so only the middle digit rolls.
    while (suffix < shorter - prefix && old.at(old.count() - 1 - suffix) == now.at(now.count() - 1 - suffix)) {
        ++suffix;
    }

    const qreal rise = metrics.ascent();
    std::vector<RollingGlyph> glyphs;
    const auto keep = [&](qsizetype oldIndex, qsizetype newIndex) {
        const qreal x = old.x(oldIndex, metrics) + (now.x(newIndex, metrics) - old.x(oldIndex, metrics)) * progress;
        glyphs.push_back({.text = now.at(newIndex).toString(), .offset = QPointF(x, 0), .opacity = 1});
    };
    for (qsizetype i = 0; i < prefix; ++i) {
        keep(i, i);
    }
    // Goes from the last grapheme backwards, so the frame's glyphs are not in reading order; their
    // offsets place them.
    for (qsizetype i = 0; i < suffix; ++i) {
        keep(old.count() - 1 - i, now.count() - 1 - i);
    }
    for (qsizetype i = prefix; i < old.count() - suffix; ++i) {
        glyphs.push_back({.text = old.at(i).toString(),
            .offset = QPointF(old.x(i, metrics), -rise * progress),
            .opacity = 1 - progress});
    }
    for (qsizetype i = prefix; i < now.count() - suffix; ++i) {
        glyphs.push_back({.text = now.at(i).toString(),
            .offset = QPointF(now.x(i, metrics), rise * (1 - progress)),
            .opacity = progress});
    }
    return glyphs;
}

RollingText::RollingText(const ReduceMotion& reduceMotion, QObject* parent)
    : QObject(parent)
    , m_progress(new KitAnimation(&reduceMotion, this))
{
    m_progress->jumpTo(1);
    connect(m_progress, &KitAnimation::valueChanged, this, &RollingText::frameChanged);
}

RollingText::~RollingText() = default;

void RollingText::setText(const QString& text)
{
    if (m_hasText && text == m_to) {
        return;
    }
    // The start is the previous target even when a roll is still running.
    m_from = std::exchange(m_to, text);
    if (!std::exchange(m_hasText, true)) {
        // With both ends equal, the frame is the whole text at any progress. The animation is not
        // touched, so the signal has to be sent by hand.
        m_from = text;
        Q_EMIT frameChanged();
        return;
    }
    m_progress->jumpTo(0);
    m_progress->animateTo(1, duration, easeInOutCurve());
}

bool RollingText::isRolling() const
{
    return m_progress->isRunning();
}

void RollingText::finishTransition()
{
    m_progress->jumpTo(1);
}

void RollingText::holdAt(qreal progress)
{
    m_progress->jumpTo(std::clamp(progress, 0.0, 1.0));
}

std::vector<RollingGlyph> RollingText::frame(const QFontMetricsF& metrics) const
{
    return rollingTextFrame(m_from, m_to, m_progress->value(), metrics);
}

void RollingText::paint(QPainter& painter, QPointF origin, const QFont& font) const
{
    const QFontMetricsF metrics(font);
    const std::vector<RollingGlyph> glyphs = frame(metrics);
    painter.save();
    painter.setFont(font);
    if (glyphs.size() > 1) {
        const qreal width = std::max(metrics.horizontalAdvance(m_from), metrics.horizontalAdvance(m_to));
        // Room on each side for glyphs that reach past their advance width; above and below, the
        // clip stays at the line's ascent and descent.
        const qreal margin = metrics.height();
        painter.setClipRect(QRectF(origin.x() - margin, origin.y() - metrics.ascent(), width + 2 * margin,
                                metrics.ascent() + metrics.descent()),
            Qt::IntersectClip);
    }
    // Read once before the loop, because setOpacity replaces the value and the fades would
    // otherwise multiply from glyph to glyph.
    const qreal opacity = painter.opacity();
    for (const RollingGlyph& glyph : glyphs) {
        painter.setOpacity(opacity * glyph.opacity);
        painter.drawText(origin + glyph.offset, glyph.text);
    }
    painter.restore();
}

} // namespace stelvane
