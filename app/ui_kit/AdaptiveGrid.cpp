/*
 * Splits a width into equal columns and places layout items in them row by row. One routine,
 * arrange, serves both measuring and placing: heightForWidth runs it without touching the items
 * and setGeometry runs it for real, so the height reported for a width is the height used at that
 * width. The column arithmetic depends only on its arguments, which lets track() report the split
 * without arranging anything.
 */
#include "app/ui_kit/AdaptiveGrid.h"

#include <QWidget>

#include <algorithm>

namespace stelvane {

AdaptiveGridTrack adaptiveGridTrack(const AdaptiveGridColumn& column, int width)
{
    const int minimum = std::max(column.minimum, 1);
    const int spacing = std::max(column.spacing, 0);
    // A row of n columns needs n * minimum + (n - 1) * spacing, so adding one spacing to the width
    // turns the fit into a plain division. With minimum 100, spacing 10 and width 330, 340 / 110
    // gives 3 columns, each (330 - 20) / 3 = 103 wide, with 1 pixel left over. The minimum of at
    // least 1 keeps the divisor above zero.
    const int count = std::max(1, (std::max(width, 0) + spacing) / (minimum + spacing));
    int each = std::max(minimum, (width - (count - 1) * spacing) / count);
    if (column.maximum) {
        // A maximum below the minimum gives way to the minimum.
        each = std::min(each, std::max(*column.maximum, minimum));
    }
    return {.count = count, .width = each};
}

AdaptiveGridLayout::AdaptiveGridLayout(AdaptiveGridColumn column, QWidget* parent)
    : QLayout(parent)
    , m_column(column)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void AdaptiveGridLayout::setCentred(bool centred)
{
    m_centred = centred;
    invalidate();
}

AdaptiveGridTrack AdaptiveGridLayout::track() const
{
    return adaptiveGridTrack(m_column, contentsRect().width());
}

void AdaptiveGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize AdaptiveGridLayout::sizeHint() const
{
    return minimumSize();
}

QSize AdaptiveGridLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // At this width exactly one column fits, so the height is that of the shown items stacked in a
    // single column.
    const int width = std::max(m_column.minimum, 1) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that track() later reads through contentsRect().
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const AdaptiveGridTrack columns = adaptiveGridTrack(m_column, area.width());
    const int spacing = std::max(m_column.spacing, 0);
    const int used = columns.count * columns.width + (columns.count - 1) * spacing;
    // The lower bound of 0 keeps a column wider than the area at the left edge instead of shifting
    // it outside.
    const int left = area.left() + (m_centred ? std::max(0, (area.width() - used) / 2) : 0);

    // Empty items, such as hidden widgets, are dropped before rows are formed, so they leave no
    // hole in the grid.
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            shown.append(item);
        }
    }
    int top = area.top();
    for (qsizetype first = 0; first < shown.size(); first += columns.count) {
        const qsizetype end = std::min(shown.size(), first + columns.count);
        int rowHeight = 0;
        for (qsizetype i = first; i < end; ++i) {
            QLayoutItem* item = shown[i];
            rowHeight = std::max(
                rowHeight, item->hasHeightForWidth() ? item->heightForWidth(columns.width) : item->sizeHint().height());
        }
        if (apply) {
            for (qsizetype i = first; i < end; ++i) {
                const int column = static_cast<int>(i - first);
                shown[i]->setGeometry(QRect(left + column * (columns.width + spacing), top, columns.width, rowHeight));
            }
        }
        // Spacing goes between rows but not after the last: three rows of 40 with spacing 10 take
        // 140.
        top += rowHeight + (end < shown.size() ? spacing : 0);
    }
    return top - area.top() + margins.top() + margins.bottom();
}

} // namespace stelvane
