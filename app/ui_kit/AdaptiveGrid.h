#pragma once

#include <QLayout>
#include <QList>

#include <optional>

namespace stelvane {

// A grid column that repeats: as many columns of at least `minimum` as fit the width, sharing
// it equally with `spacing` between them, none wider than `maximum` when one is given.
struct AdaptiveGridColumn {
    int minimum = 0;
    std::optional<int> maximum = {};
    int spacing = 0;

    friend constexpr bool operator==(const AdaptiveGridColumn&, const AdaptiveGridColumn&) = default;
};

// How an adaptive column fills a width: how many columns and how wide each is.
struct AdaptiveGridTrack {
    int count = 1;
    int width = 0;

    friend constexpr bool operator==(const AdaptiveGridTrack&, const AdaptiveGridTrack&) = default;
};

// One column at least, never narrower than the minimum even when the width is smaller.
AdaptiveGridTrack adaptiveGridTrack(const AdaptiveGridColumn& column, int width);

// Lays its items out row by row in the columns of an adaptive column, the column's spacing
// between columns and between rows. Each row is as tall as its tallest item (asked for its
// height at the column's width). Columns narrower than the width together sit at the leading
// edge, or centred when asked.
class AdaptiveGridLayout final : public QLayout {
    Q_OBJECT
public:
    explicit AdaptiveGridLayout(AdaptiveGridColumn column, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    const AdaptiveGridColumn& column() const { return m_column; }
    void setCentred(bool centred);
    // The columns across the layout's current width.
    AdaptiveGridTrack track() const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` when `apply`; returns the height they take.
    int arrange(const QRect& rect, bool apply) const;

    AdaptiveGridColumn m_column;
    bool m_centred = false;
    QList<QLayoutItem*> m_items;
};

} // namespace stelvane
