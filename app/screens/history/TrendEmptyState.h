#pragma once

#include <QWidget>

namespace stelvane {

class KitEnvironment;

// What the trend card shows for a range without a monitored day: the bar-chart symbol and a
// line that points to the arrows and the range calendar, in the secondary style, 12 apart and
// padded 8 above and below. The text wraps and is never cut.
class TrendEmptyState : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int verticalPadding = 8;

    explicit TrendEmptyState(const KitEnvironment& kit, QWidget* parent = nullptr);

    QString text() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
};

} // namespace stelvane
