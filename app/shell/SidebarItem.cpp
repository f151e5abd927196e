/*
 * Maps each sidebar section to its visible title and to its symbol name, through two switches that
 * have to cover the same items.
 */
#include "app/shell/SidebarItem.h"

namespace stelvane {

QString sidebarTitle(SidebarItem item)
{
    switch (item) {
    case SidebarItem::today:
        return QStringLiteral("Today");
    case SidebarItem::history:
        return QStringLiteral("History");
    case SidebarItem::trends:
        return QStringLiteral("Trends");
    case SidebarItem::insights:
        return QStringLiteral("Insights");
    case SidebarItem::progress:
        return QStringLiteral("Progress");
    }
    // Neither switch has a default label, so a compiler that checks enum switches can point at an
    // item added without a case. A value outside the enum yields an empty string.
    return {};
}

QString sidebarSymbolName(SidebarItem item)
{
    switch (item) {
    case SidebarItem::today:
        return QStringLiteral("figure.seated.side");
    case SidebarItem::history:
        return QStringLiteral("list.bullet.rectangle");
    case SidebarItem::trends:
        return QStringLiteral("chart.xyaxis.line");
    case SidebarItem::insights:
        return QStringLiteral("sparkles");
    case SidebarItem::progress:
        return QStringLiteral("leaf");
    }
    return {};
}

} // namespace stelvane
