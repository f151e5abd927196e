#pragma once

#include "app/screens/history/ProgressScreenContent.h"

#include <QRectF>
#include <QWidget>

#include <array>

namespace stelvane {

class AccessibleRegion;

// Where one rung of the ladder lies in a ladder `width` wide: seven equal columns, each a dot
// centred in a 16-point band over the level's name.
struct LevelRungGeometry {
    QRectF column;
    QRectF dot;
    QRectF name;
};

std::array<LevelRungGeometry, levelRungCount> levelLadderGeometry(
    const std::array<LevelRung, levelRungCount>& rungs, qreal width);

// The seven levels side by side: teal dots up to the current level (whose dot is larger), the
// names below on one line, shrinking to 0.8 before they are cut. Each column is read as one
// element ("Aligned, level 3, reached").
class LevelLadder : public QWidget {
    Q_OBJECT
public:
    explicit LevelLadder(QWidget* parent = nullptr);

    qint64 currentIndex() const { return m_index; }
    void setCurrentIndex(qint64 index);
    const std::array<LevelRung, levelRungCount>& rungs() const { return m_rungs; }
    const std::array<AccessibleRegion*, levelRungCount>& regions() const { return m_regions; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRegions();

    qint64 m_index = -1;
    std::array<LevelRung, levelRungCount> m_rungs{};
    std::array<AccessibleRegion*, levelRungCount> m_regions{};
};

} // namespace stelvane
