#pragma once

#include "app/ui_kit/Accessibility.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace stelvane {

class KitEnvironment;
class ProgressViewModel;

// What the level line shows: "Level 3 · Aligned", the XP text as its tooltip, the share of
// the way to the next level, and what assistive technology reads ("Level 3 · Aligned. 420 XP
// · 180 to Poised").
struct LevelLineContent {
    QString title;
    QString xpText;
    double fraction = 0;
    AccessibleText accessible;

    friend bool operator==(const LevelLineContent&, const LevelLineContent&) = default;
};

LevelLineContent levelLineContent(const ProgressViewModel& model);

// Where the leaf, the title and the bar (56 × 4) lie on a line of `title`, from its top left.
struct LevelLineLayout {
    QSizeF size;
    QRectF symbol;
    QRectF title;
    QRectF bar;
};

LevelLineLayout levelLineLayout(const QString& title);

// One line of level: a teal leaf, the level's title and a small XP bar towards the next level.
// The XP text is its tooltip; it is one element for assistive technology. It follows the
// progress model.
class LevelLine : public QWidget {
    Q_OBJECT
public:
    LevelLine(const KitEnvironment& kit, const ProgressViewModel& model, QWidget* parent = nullptr);

    const LevelLineContent& content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the line centred vertically at the left of `rect`.
    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const KitEnvironment& m_kit;
    QPointer<const ProgressViewModel> m_model;
    LevelLineContent m_content;
};

} // namespace stelvane
