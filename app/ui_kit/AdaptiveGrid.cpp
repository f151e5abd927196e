#include "app/ui_kit/AdaptiveGrid.h"

#include <algorithm>

namespace stelvane {

AdaptiveGridTrack adaptiveGridTrack(const AdaptiveGridColumn& column, int width)
{
    const int minimum = std::max(column.minimum, 1);
    const int spacing = std::max(column.spacing, 0);
    const int count = std::max(1, (std::max(width, 0) + spacing) / (minimum + spacing));
    int each = std::max(minimum, (width - (count - 1) * spacing) / count);
    if (column.maximum) {
        each = std::min(each, std::max(*column.maximum, minimum));
    }
    return {.count = count, .width = each};
}

} // namespace stelvane
