#pragma once

#include "app/ui_kit/Accessibility.h"
#include "shared/Color.h"

#include <QRectF>
#include <QString>
#include <QWidget>

namespace stelvane {

class KitEnvironment;

// One daily goal as a pill shows it. Texts are drawn verbatim.
struct GoalPillContent {
    QString title = {};
    QString value = {};
    QString systemImage = {};
    double progress = 0; // 0...1 expected; clamped as the XP bar clamps
    bool isDone = false;

    friend bool operator==(const GoalPillContent&, const GoalPillContent&) = default;
};

// How a pill draws its content: the check mark once done, the share that is filled, the
// opacities of the teal fill and border, and what assistive technology reads.
struct GoalPillLook {
    QString symbol;
    double fillFraction = 0;
    qreal fillOpacity = 0.18;
    qreal borderOpacity = 0.25;
    AccessibleText accessible; // "Reset: 1 of 2", "Reset: closed"

    friend bool operator==(const GoalPillLook&, const GoalPillLook&) = default;
};

GoalPillLook goalPillLook(const GoalPillContent& content);

// The pill's colours: the teal capsule at 0.08, the teal share over it, and the title (primary)
// and value (secondary) made legible where the share lies under them.
struct GoalPillColors {
    QColor background;
    QColor fill;
    QColor title;
    QColor value;
};

GoalPillColors goalPillColors(const GoalPillLook& look, ColorScheme scheme);

inline constexpr qreal goalPillMinimumWidth = 170;
inline constexpr qreal goalPillMinimumHeight = 46;

// Where the symbol and the two lines sit in a pill of `size`, from its top left.
struct GoalPillLayout {
    QRectF symbol;
    QRectF title;
    QRectF value;
};

GoalPillLayout goalPillLayout(QSizeF size);
// The pill's height: its padding around the taller of the symbol and the two lines, at least 46.
qreal goalPillHeight();

// One daily goal: a teal capsule that fills from its leading edge with the goal's progress,
// with the goal's symbol (a check mark once done), its title and its value. It is one element
// for assistive technology. It takes the width it is given, at least 170 points.
class GoalPill : public QWidget {
    Q_OBJECT
public:
    GoalPill(const KitEnvironment& kit, GoalPillContent content = {}, QWidget* parent = nullptr);

    const GoalPillContent& content() const { return m_content; }
    // Repaints in place; nothing moves.
    void setContent(const GoalPillContent& content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    GoalPillContent m_content;
};

} // namespace stelvane
