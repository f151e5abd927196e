#pragma once

#include <QPalette>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

namespace stelvane {

class HistoryViewModel;
class KitEnvironment;
class ScoreRing;
struct PostureSession;

// Paints one session as the history shows it, in the list and under the calendar's day: the
// score ring, the start time over the duration, the nudges with a bell over the added load,
// filled faintly while hovered. One ring, never shown, draws every row's ring.
class HistorySessionRowPainter {
public:
    static constexpr qreal ringDiameter = 38;
    static constexpr qreal ringLineWidth = 5;
    static constexpr qreal hoverOpacity = 0.06;
    // The corners of the hover fill.
    static constexpr qreal cornerRadius = 6;

    // `kit` and `history` must outlive the painter.
    HistorySessionRowPainter(const KitEnvironment& kit, const HistoryViewModel& history);
    ~HistorySessionRowPainter();
    HistorySessionRowPainter(const HistorySessionRowPainter&) = delete;
    HistorySessionRowPainter& operator=(const HistorySessionRowPainter&) = delete;

    // The row's height, padding included.
    static int height();
    // What a row does, for assistive technology.
    static QString accessibilityHint() { return QStringLiteral("Opens the full session detail"); }

    void paint(QPainter& painter, const QRectF& row, const QPalette& colours, bool hovered,
        const PostureSession& session) const;

private:
    const KitEnvironment& m_kit;
    const HistoryViewModel& m_history;
    std::unique_ptr<ScoreRing> m_ring;
};

} // namespace stelvane
