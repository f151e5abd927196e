/*
 * Shows progress in a scrolling column whose cards and tiles are created once. Data flows one way:
 * the model emits changed, refresh reads its snapshot, the content functions turn the parts of it
 * into texts and symbols, and the widgets take those over. The model is const here and held
 * through a QPointer, so refresh can tell when it has been destroyed.
 */
#include "app/screens/history/ProgressScreen.h"

#include "app/screen_models/ProgressViewModel.h"
#include "app/screens/history/BadgeTile.h"
#include "app/screens/history/ChallengeCard.h"
#include "app/screens/history/LevelCard.h"
#include "app/screens/history/ProgressScreenContent.h"
#include "app/screens/history/ScreenParts.h"
#include "app/screens/history/StreakCard.h"
#include "app/ui_kit/DayChartParts.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>

namespace stelvane {

namespace {

constexpr int screenPadding = 24;
constexpr int sectionSpacing = 24;
constexpr int badgeSpacing = 12;
constexpr int headerSpacing = 8;

} // namespace

// The streak cards must exist before makeStreaks adds them to its grid, and the badge tiles before
// refresh fills them, hence the order of creation, connection and first refresh.
ProgressScreen::ProgressScreen(const KitEnvironment& kit, const ProgressViewModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(&model)
{
    setObjectName(QStringLiteral("progressScroll"));
    m_postureStreak = new StreakCard(kit);
    m_movementStreak = new StreakCard(kit);
    m_level = new LevelCard;
    m_challenge = new ChallengeCard(kit);

    auto* content = new DayCardColumn(sectionSpacing, {makeStreaks(), m_level, m_challenge, makeBadges(kit)});
    content->setObjectName(QStringLiteral("progressContent"));
    // Unchecked cast, which needs DayCardColumn to use a QVBoxLayout.
    auto* sections = static_cast<QVBoxLayout*>(content->layout());
    sections->setContentsMargins(screenPadding, screenPadding, screenPadding, screenPadding);
    // Spare height goes below the badges instead of between the sections.
    sections->addStretch(1);
    ScreenParts::makeScrolling(*this, content);

    connect(&model, &ProgressViewModel::changed, this, &ProgressScreen::refresh);
    refresh();
}

QString ProgressScreen::title()
{
    return QStringLiteral("Progress");
}

QWidget* ProgressScreen::makeStreaks()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("streakCards"));
    m_streakGrid = new AdaptiveGridLayout(streakColumns, section);
    m_streakGrid->addWidget(m_postureStreak);
    m_streakGrid->addWidget(m_movementStreak);
    return section;
}

QWidget* ProgressScreen::makeBadges(const KitEnvironment& kit)
{
    m_badgeCount = ScreenParts::text({}, TypeRamp::font(TextStyle::callout), Color::secondaryLabel);
    auto* header = new QWidget;
    QBoxLayout* headerRow = ScreenParts::stack(header, headerSpacing, true);
    KitTextBlock* heading
        = ScreenParts::text(QStringLiteral("Badges"), TypeRamp::font(TextStyle::headline), Color::primaryLabel);
    // The heading keeps to the width of its text, so the count, which takes the remaining width,
    // follows directly after it.
    heading->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    headerRow->addWidget(heading, 0, Qt::AlignBottom);
    headerRow->addWidget(m_badgeCount, 1, Qt::AlignBottom);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("badgeGrid"));
    m_badgeGrid = new AdaptiveGridLayout(badgeColumns, grid);
    // Stores a tile in each slot of m_badges through the reference. The array's length comes from
    // BadgeStatus::List, so a longer list brings more tiles without a change here.
    for (BadgeTile*& tile : m_badges) {
        tile = new BadgeTile(kit);
        m_badgeGrid->addWidget(tile);
    }

    auto* section = new QWidget;
    QBoxLayout* column = ScreenParts::stack(section, badgeSpacing);
    column->addWidget(header);
    column->addWidget(grid);
    return section;
}

// Leaves the screen as it was once the model is gone. Otherwise each part is overwritten from one
// snapshot, so the streaks, level, challenge and badges agree with each other.
void ProgressScreen::refresh()
{
    if (!m_model) {
        return;
    }
    const ProgressViewModel& model = *m_model;
    const ProgressSnapshot& snapshot = model.snapshot();
    m_postureStreak->setContent(streakCardContent(StreakKind::posture, snapshot.postureStreak));
    m_movementStreak->setContent(streakCardContent(StreakKind::movement, snapshot.movementStreak));
    m_level->setLevel(model.levelTitle(), model.xpText(), snapshot.level.progressToNextLevel(), snapshot.level.index());
    m_challenge->setContent(challengeCardContent(snapshot.challenge));
    // Uses the signed size, as badgeCountText expects. With 3 of 8 unlocked the text reads "3 of
    // 8".
    m_badgeCount->setText(badgeCountText(snapshot.unlockedBadgeCount(), std::ssize(snapshot.badges)));
    // Tile and badge are matched by position, so the snapshot must hold at least as many badges as
    // there are tiles.
    for (std::size_t i = 0; i < m_badges.size(); ++i) {
        m_badges[i]->setContent(badgeTileContent(snapshot.badges[i], model));
    }
}

} // namespace stelvane
