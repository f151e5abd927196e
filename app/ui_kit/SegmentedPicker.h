#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

namespace stelvane {

// Where the segments of a picker `width` wide lie: equal shares of the width, inset 2 from the
// track.
std::vector<QRectF> segmentedPickerSegments(qsizetype count, const QRectF& track);

// A segmented control: one segment per title on a rounded track, the chosen one raised on a
// lighter plate. It fills the width it is given, 24 high. A click or the left and right arrow
// keys choose; `label` names it for assistive technology, which reads the chosen title as its
// value.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 24;

    SegmentedPicker(const QString& label, QList<QString> titles, QWidget* parent = nullptr);

    const QList<QString>& titles() const { return m_titles; }
    int currentIndex() const { return m_current; }
    // Out-of-range indices are ignored; announced only on a change.
    void setCurrentIndex(int index);
    // The segment under `point`, or -1.
    int segmentAt(QPointF point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void describe();

    QString m_label;
    QList<QString> m_titles;
    int m_current = 0;
};

} // namespace stelvane
