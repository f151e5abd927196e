#pragma once

#include "app/model/DailyGoals.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/GoalPill.h"

#include <QList>
#include <QPointer>
#include <QRectF>

#include <array>

namespace stelvane {

class KitEnvironment;
class KitTextBlock;
class ProgressViewModel;

// What the goals card shows for a day: the Check-in, Upright and Reset pills in that order,
// whether the balanced-day label shows (all three closed), and the summary line.
struct DailyGoalsCardContent {
    std::array<GoalPillContent, 3> pills;
    bool balancedDay = false;
    QString summary;

    friend bool operator==(const DailyGoalsCardContent&, const DailyGoalsCardContent&) = default;
};

DailyGoalsCardContent dailyGoalsCardContent(const DailyGoals& today);

// The pills stand in a row when the card's content is wide enough for three of 170 points
// with two gaps of 12 (534 points), else in a column.
enum class GoalPillArrangement { row, column };

inline constexpr qreal goalPillRowSpacing = 12;
inline constexpr qreal goalPillColumnSpacing = 8;

GoalPillArrangement goalPillArrangement(qreal contentWidth);
// Where the three pills lie in content `width` wide, each `pillHeight` high.
std::array<QRectF, 3> goalPillRects(qreal width, GoalPillArrangement arrangement, qreal pillHeight);

// Today's three goals on a raised card: the "Daily goals" heading with the balanced-day label
// once all three close, the three pills, and the summary line. It follows the progress model
// and updates its parts in place; a resize that changes the arrangement moves the same pills.
class DailyGoalsCard : public CardView {
    Q_OBJECT
public:
    DailyGoalsCard(const KitEnvironment& kit, const ProgressViewModel& model, QWidget* parent = nullptr);

    GoalPillArrangement arrangement() const;
    const std::array<GoalPill*, 3>& pills() const { return m_pills; }
    bool showsBalancedDay() const { return m_shown.balancedDay; }
    QString summaryText() const { return m_shown.summary; }

private:
    void refresh();

    const KitEnvironment& m_kit;
    QPointer<const ProgressViewModel> m_model;
    DailyGoalsCardContent m_shown;
    std::array<GoalPill*, 3> m_pills{};
    QWidget* m_header = nullptr;
    QWidget* m_pillArea = nullptr;
    KitTextBlock* m_summary = nullptr;
};

} // namespace stelvane
