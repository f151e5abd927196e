#pragma once

#include "app/screen_models/InsightsViewModel.h"
#include "app/ui_kit/StatCard.h"
#include "shared/Color.h"

#include <QString>

#include <array>

namespace stelvane {

// The week's four tiles: "Posture score", "Monitored", "Nudges" and "Sessions".
std::array<StatCardContent, 4> insightsStatTiles(const InsightsViewModel& model);

// A movement tile and what assistive technology reads for it in place of its texts.
struct LabelledTile {
    StatCardContent content;
    QString accessibleLabel = {};

    friend bool operator==(const LabelledTile&, const LabelledTile&) = default;
};

// "Breaks taken" (with last week's count when that week was monitored) and "Movement streak".
std::array<LabelledTile, 2> insightsMovementTiles(const InsightsViewModel& model);

// One column of the daily score chart.
struct DayScoreColumn {
    QString value = {}; // "72%", or one blank that keeps the row's height on a day without data
    qreal barHeight = 4; // the score in points, at least 4; 4 without data
    DynamicColor color = Color::secondaryLabel;
    qreal opacity = 1; // 0.2 for the grey bar of a day without data
    QString label = {};
    bool isToday = false;

    friend bool operator==(const DayScoreColumn&, const DayScoreColumn&) = default;
};

// The score is clamped to 0...100 and coloured by its band.
DayScoreColumn dayScoreColumn(const DayBar& bar);

} // namespace stelvane
