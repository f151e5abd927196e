#pragma once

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

} // namespace stelvane
