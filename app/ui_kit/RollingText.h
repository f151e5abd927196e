#pragma once

#include <QFont>
#include <QObject>
#include <QPointF>
#include <QString>

#include <chrono>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace stelvane {

class KitAnimation;
class ReduceMotion;

// One piece of a rolling text's frame: a character (a grapheme) or, at rest, the whole text,
// placed from the line's baseline origin.
struct RollingGlyph {
    QString text;
    QPointF offset;
    qreal opacity = 1;

    friend bool operator==(const RollingGlyph&, const RollingGlyph&) = default;
};

// The roll from `from` to `to` at `progress` (0...1, already eased) in a font of `metrics`.
// What both texts share at their start and at their end stays and slides to its new place;
// the characters between roll upward, as a counter counting up does: the old ones rise out of
// the line and fade, the new ones rise from below it into place. At 0 and 1 the frame is the
// whole `from` or `to` text, drawn as a static text would be.
std::vector<RollingGlyph> rollingTextFrame(
    const QString& from, const QString& to, qreal progress, const QFontMetricsF& metrics);

// A one-line text whose changes roll their digits into place over 0.35 s (ease-in-out), drawn
// by its owner's paint code. The first text, and every change under reduce motion, shows at
// once. A change during a roll starts again from the text it was rolling to. Main thread only.
class RollingText : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration{350};

    // `reduceMotion` is not owned and must outlive this object.
    explicit RollingText(const ReduceMotion& reduceMotion, QObject* parent = nullptr);
    ~RollingText() override;

    // The text rolled to.
    const QString& text() const { return m_to; }
    void setText(const QString& text);

    bool isRolling() const;
    // Lands a running roll.
    void finishTransition();
    // Holds the roll at `progress` (0...1), for stills of the roll.
    void holdAt(qreal progress);

    std::vector<RollingGlyph> frame(const QFontMetricsF& metrics) const;
    // Draws the frame in `font` with the painter's pen, its baseline starting at `origin`,
    // clipped to the line so that rolling characters do not spill onto what is above or below.
    void paint(QPainter& painter, QPointF origin, const QFont& font) const;

Q_SIGNALS:
    // The frame moved on: the owner repaints the line.
    void frameChanged();

private:
    KitAnimation* m_progress = nullptr;
    QString m_from;
    QString m_to;
    bool m_hasText = false;
};

} // namespace stelvane
