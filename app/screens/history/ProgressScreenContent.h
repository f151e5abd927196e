#pragma once

#include "app/model/BadgeStatus.h"
#include "app/model/ChallengeProgress.h"
#include "app/model/StreakStatus.h"
#include "app/model/WeeklyChallenge.h"

#include <QString>

#include <array>

namespace stelvane {

class ProgressViewModel;

enum class StreakKind { posture, movement };

// One streak card: the gold symbol, the title, the count, the caption and the best run, read
// as one element (its texts joined with ", ").
struct StreakCardContent {
    QString symbol = {};
    QString title = {};
    QString count = {};
    QString caption = {};
    QString best = {};

    QString accessibleLabel() const;
    friend bool operator==(const StreakCardContent&, const StreakCardContent&) = default;
};

StreakCardContent streakCardContent(StreakKind kind, const StreakStatus& streak);

// One column of the level ladder.
struct LevelRung {
    QString name = {};
    bool reached = false;
    bool current = false;
    qreal dotDiameter = 10; // 14 for the current level
    QString accessibleLabel = {}; // "Aligned, level 3, reached"

    friend bool operator==(const LevelRung&, const LevelRung&) = default;
};

inline constexpr std::size_t levelRungCount = 7;
std::array<LevelRung, levelRungCount> levelLadder(qint64 currentIndex);

// The screen's own figures of each weekly challenge.
struct ChallengeDefinition {
    qint64 target = 1;
    QString title = {};
    QString description = {};
};

ChallengeDefinition challengeDefinition(WeeklyChallenge challenge);

// The challenge card: the flag until the target is reached, then the seal and "Done".
struct ChallengeCardContent {
    bool done = false;
    QString symbol = {};
    QString title = {};
    QString description = {};
    double fraction = 0; // min(count ÷ target, 1)
    QString figure = {}; // "2 of 5" or "Done"

    QString accessibleLabel() const;
    friend bool operator==(const ChallengeCardContent&, const ChallengeCardContent&) = default;
};

ChallengeCardContent challengeCardContent(const ChallengeProgress& progress);

// One badge tile: locked tiles show the lock and the badge's description, unlocked ones its
// symbol in teal and when it was earned.
struct BadgeTileContent {
    bool unlocked = false;
    QString symbol = {};
    QString title = {};
    QString detail = {};

    QString accessibleLabel() const;
    friend bool operator==(const BadgeTileContent&, const BadgeTileContent&) = default;
};

BadgeTileContent badgeTileContent(const BadgeStatus& status, const ProgressViewModel& model);

// The badge header's figure: "3 of 8".
QString badgeCountText(int unlocked, qsizetype total);

} // namespace stelvane
