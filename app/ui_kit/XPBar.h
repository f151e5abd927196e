#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace stelvane {

// The share of a progress capsule that is filled: the fraction within 0...1, 0 below 0 and 1
// from 1 up; a fraction that is not a number fills nothing.
double clampedProgress(double fraction);

// The fill of a bar lying in `bar`: from its leading edge, as wide as the bar times the
// clamped fraction, as high as the bar.
QRectF xpBarFillRect(const QRectF& bar, double fraction);

// The track (teal at 0.18) and over it the fill (teal), both capsules.
void paintXPBar(QPainter& painter, const QRectF& bar, double fraction, const QColor& teal);

// A thin capsule filled to a fraction, in teal. It takes the size its host gives it and is
// left out of the accessibility tree: the figures it shows are told in words nearby.
class XPBar : public QWidget {
    Q_OBJECT
public:
    explicit XPBar(double fraction = 0, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

    QSize sizeHint() const override { return QSize(120, 6); }

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0;
};

} // namespace stelvane
