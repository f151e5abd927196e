#pragma once

#include "shared/Color.h"

#include <QAbstractButton>

#include <chrono>

namespace stelvane {

class KitAnimation;
class KitEnvironment;

// A colour of a day cell at an opacity; opacity 0 is clear.
struct CalendarCellInk {
    DynamicColor color = Color::primaryLabel;
    qreal opacity = 0;

    friend bool operator==(const CalendarCellInk&, const CalendarCellInk&) = default;
};

// The shape of a day cell of a month grid: a rounded rectangle (radius 8) filled with `fill`,
// with a border of `borderWidth` drawn inside its edge.
struct CalendarCellLook {
    CalendarCellInk fill;
    CalendarCellInk border;
    qreal borderWidth = 0;

    friend bool operator==(const CalendarCellLook&, const CalendarCellLook&) = default;
};

// The look between two looks at `progress` 0 (from) to 1 (to), for a palette.
struct ResolvedCellLook {
    QColor fill;
    QColor border;
    qreal borderWidth = 0;
};
ResolvedCellLook blendCellLooks(
    const CalendarCellLook& from, const CalendarCellLook& to, qreal progress, const QPalette& palette);

// The base of the day cells of every month grid: a button that paints its cell shape and,
// over it, the face a screen draws (`paintFace`), the whole at the cell's opacity (neighbouring
// months' days are dimmed). A new look can ease in; it lands at once under reduce motion.
class CalendarDayCell : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 8;

    CalendarDayCell(const KitEnvironment& kit, QWidget* parent = nullptr);
    ~CalendarDayCell() override;

    const CalendarCellLook& look() const { return m_look; }
    // Eases from the look shown now to `look` over `duration` (ease-out); a zero duration
    // changes it at once.
    void setLook(const CalendarCellLook& look, std::chrono::milliseconds duration = {});
    ResolvedCellLook shownLook() const;
    void finishTransition();

    qreal cellOpacity() const { return m_opacity; }
    void setCellOpacity(qreal opacity);

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    // The cell's content over its shape, in the cell's rectangle.
    virtual void paintFace(QPainter& painter, const QRectF& rect) const = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarCellLook m_from;
    CalendarCellLook m_look;
    KitAnimation* m_transition = nullptr;
    qreal m_opacity = 1;
};

} // namespace stelvane
