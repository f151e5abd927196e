#pragma once

#include "app/model/BadgeStatus.h"
#include "app/ui_kit/AdaptiveGrid.h"

#include <QPointer>
#include <QScrollArea>

#include <array>

namespace stelvane {

class AdaptiveGridLayout;
class BadgeTile;
class ChallengeCard;
class KitEnvironment;
class KitTextBlock;
class LevelCard;
class ProgressViewModel;
class StreakCard;

// The Progress section, scrolling, its four sections 24 apart and 24 from the edges: the
// posture and movement streak cards, the level card with the ladder, this week's challenge,
// and the eight badges. It reads the model's snapshot and updates its parts in place on every
// change; it asks the model for nothing.
class ProgressScreen final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr AdaptiveGridColumn streakColumns{.minimum = 260, .maximum = std::nullopt, .spacing = 16};
    static constexpr AdaptiveGridColumn badgeColumns{.minimum = 180, .maximum = std::nullopt, .spacing = 12};

    ProgressScreen(const KitEnvironment& kit, const ProgressViewModel& model, QWidget* parent = nullptr);

    static QString title();

    // Reads the snapshot now.
    void refresh();

    StreakCard& postureStreak() const { return *m_postureStreak; }
    StreakCard& movementStreak() const { return *m_movementStreak; }
    LevelCard& levelCard() const { return *m_level; }
    ChallengeCard& challengeCard() const { return *m_challenge; }
    KitTextBlock& badgeCount() const { return *m_badgeCount; }
    const std::array<BadgeTile*, std::tuple_size_v<BadgeStatus::List>>& badgeTiles() const { return m_badges; }
    AdaptiveGridLayout& streakGrid() const { return *m_streakGrid; }
    AdaptiveGridLayout& badgeGrid() const { return *m_badgeGrid; }

private:
    QWidget* makeStreaks();
    QWidget* makeBadges(const KitEnvironment& kit);

    QPointer<const ProgressViewModel> m_model;
    StreakCard* m_postureStreak = nullptr;
    StreakCard* m_movementStreak = nullptr;
    AdaptiveGridLayout* m_streakGrid = nullptr;
    LevelCard* m_level = nullptr;
    ChallengeCard* m_challenge = nullptr;
    KitTextBlock* m_badgeCount = nullptr;
    AdaptiveGridLayout* m_badgeGrid = nullptr;
    std::array<BadgeTile*, std::tuple_size_v<BadgeStatus::List>> m_badges{};
};

} // namespace stelvane
