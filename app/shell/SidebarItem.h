#pragma once

#include "app/foundation/RawEnum.h"

#include <QString>

namespace stelvane {

// The sections of the main window's sidebar, in their order there.
enum class SidebarItem { today, history, trends, insights, progress };

template <>
struct EnumCases<SidebarItem> {
    static constexpr std::array values{
        std::pair{SidebarItem::today, u"today"},
        std::pair{SidebarItem::history, u"history"},
        std::pair{SidebarItem::trends, u"trends"},
        std::pair{SidebarItem::insights, u"insights"},
        std::pair{SidebarItem::progress, u"progress"},
    };
};

inline constexpr std::size_t sidebarItemCount = EnumCases<SidebarItem>::values.size();

// The item's place in the sidebar, from 0.
constexpr std::size_t sidebarIndex(SidebarItem item)
{
    return static_cast<std::size_t>(item);
}
static_assert(sidebarIndex(SidebarItem::progress) + 1 == sidebarItemCount);

// The row's title ("Today") and the name of its symbol in the symbol registry.
QString sidebarTitle(SidebarItem item);
QString sidebarSymbolName(SidebarItem item);

} // namespace stelvane
