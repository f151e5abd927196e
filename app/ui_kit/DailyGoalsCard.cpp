/*
 * Shows the day's three goals as a heading, three pills and a summary line on a card.
 * dailyGoalsCardContent turns the model's snapshot into plain values, and DailyGoalsCard::refresh
 * hands them to the existing child widgets, once at construction and again when the model reports
 * a change. Placement is separate from content: PillArea picks a row or a column from its own
 * width, and uses goalPillRects both to answer height queries and to place the pills.
 */
#include "app/ui_kit/DailyGoalsCard.h"

#include "app/screen_models/ProgressViewModel.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace stelvane {

namespace {

constexpr int cardSpacing = 12;
constexpr qreal balancedSpacing = 4;

QString headingText()
{
    return QStringLiteral("Daily goals");
}

QString balancedDayText()
{
    return QStringLiteral("Balanced day");
}

QFont headingFont()
{
    return TypeRamp::font(TextStyle::headline);
}

QFont balancedFont()
{
    return TypeRamp::font(TextStyle::caption, FontWeight::semibold);
}

// The heading on the leading side and, on a balanced day, the label on the trailing side.
class GoalsHeader : public QWidget {
public:
    explicit GoalsHeader(const KitEnvironment& kit)
        : m_kit(kit)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TranslucentBackground);
        describe();
    }

    void setBalancedDay(bool balanced)
    {
        if (m_balanced != balanced) {
            m_balanced = balanced;
            // The label is painted text, not a child widget, so the accessible value has to be
            // restated along with the repaint.
            describe();
            update();
        }
    }

    QSize sizeHint() const override
    {
        // Measures both fonts whether or not the label shows, so the card does not change height
        // when the day becomes balanced. The zero width leaves the header's width to the column.
        const qreal height = std::max(QFontMetricsF(headingFont()).height(), QFontMetricsF(balancedFont()).height());
        return QSize(0, coveringPixels(height));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF box(rect());
        painter.setFont(headingFont());
        painter.setPen(Color::primaryLabel.resolved(palette()));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, headingText());
        if (!m_balanced) {
            return;
        }
        const QColor teal = Color::accentTeal.resolved(palette());
        const qreal symbol = TypeRamp::designSize(TextStyle::caption);
        const qreal textWidth = std::ceil(QFontMetricsF(balancedFont()).horizontalAdvance(balancedDayText()));
        // Works inwards from the right edge: the text, the gap of 4, then the symbol, whose side
        // is the caption's design size.
        const qreal left = box.right() - textWidth - balancedSpacing - symbol;
        painter.drawPixmap(QPointF(left, box.center().y() - symbol / 2),
            m_kit.symbols().pixmap(
                QStringLiteral("circle.hexagongrid.fill"), symbol, teal, painterPixelRatio(painter)));
        painter.setFont(balancedFont());
        painter.setPen(teal);
        painter.drawText(QRectF(box.right() - textWidth, box.top(), textWidth, box.height()),
            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, balancedDayText());
    }

private:
    void describe()
    {
        Accessibility::describe(
            *this, {headingText(), m_balanced ? balancedDayText() : QString(), {}}, QAccessible::StaticText);
    }

    const KitEnvironment& m_kit;
    bool m_balanced = false;
};

// Lays the pills out in a row or a column by its own width, keeping the same pill widgets.
class PillArea : public QWidget {
public:
    explicit PillArea(const std::array<GoalPill*, 3>& pills)
        : m_pills(pills)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The pills arrive without a parent; from here on this widget owns them, while the card
        // keeps plain pointers to the same objects.
        for (GoalPill* pill : m_pills) {
            pill->setParent(this);
        }
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The last pill has the lowest edge in both arrangements. With pills 50 high, a row needs
        // 50 and a column 3 * 50 + 2 * 8 = 166.
        const std::array<QRectF, 3> rects = goalPillRects(width, goalPillArrangement(width), goalPillHeight());
        return coveringPixels(rects.back().bottom());
    }
    QSize sizeHint() const override
    {
        // Asks for exactly the width at which goalPillArrangement switches to a row, so the
        // natural size is the row.
        const int width = coveringPixels(3 * goalPillMinimumWidth + 2 * goalPillRowSpacing);
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override
    {
        // The height of a single pill, although a column needs three; heightForWidth is what tells
        // the layout the full height.
        return QSize(coveringPixels(goalPillMinimumWidth), coveringPixels(goalPillHeight()));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const std::array<QRectF, 3> rects = goalPillRects(width(), goalPillArrangement(width()), goalPillHeight());
        for (std::size_t i = 0; i < m_pills.size(); ++i) {
            // Rounds outwards to whole pixels. At a width of 535 the middle pill spans 182.33 to
            // 352.67 and becomes 182 to 353.
            m_pills.at(i)->setGeometry(rects.at(i).toAlignedRect());
        }
        // Crossing the row and column threshold changes the height needed. The parent layout may
        // still hold the old answer, so it is told to ask again; the check avoids a needless
        // request when the height already fits.
        if (heightForWidth(width()) != height()) {
            updateGeometry();
        }
    }

private:
    std::array<GoalPill*, 3> m_pills;
};

} // namespace

DailyGoalsCardContent dailyGoalsCardContent(const DailyGoals& today)
{
    // Empty when there is no upright share to show; the pill's progress is then 0 instead of a
    // division on a missing value. Progress is capped at 1, while isDone comes separately from
    // isClosed.
    const std::optional<double> upright = today.uprightFraction;
    // The order of the pills matters: refresh() matches them to the card's pill widgets by index.
    return {
        .pills = {{
            {
                .title = QStringLiteral("Check-in"),
                .value = ProgressViewModel::checkInGoalText(today),
                .systemImage = QStringLiteral("timer"),
                .progress = std::min(today.longestSession / DailyGoals::checkInSeconds, 1.0),
                .isDone = today.isClosed(DailyGoal::checkIn),
            },
            {
                .title = QStringLiteral("Upright"),
                .value = ProgressViewModel::uprightGoalText(today),
                .systemImage = QStringLiteral("figure.stand"),
                .progress = upright ? std::min(*upright / DailyGoals::uprightFractionGoal, 1.0) : 0.0,
                .isDone = today.isClosed(DailyGoal::upright),
            },
            {
                .title = QStringLiteral("Reset"),
                .value = ProgressViewModel::resetsGoalText(today),
                .systemImage = QStringLiteral("figure.walk"),
                .progress = std::min(static_cast<double>(today.resets) * 0.5, 1.0),
                .isDone = today.isClosed(DailyGoal::reset),
            },
        }},
        .balancedDay = today.allClosed(),
        .summary = ProgressViewModel::goalsSummaryText(today),
    };
}

GoalPillArrangement goalPillArrangement(qreal contentWidth)
{
    // The comparison includes equality, so PillArea's natural width does get the row.
    return contentWidth >= 3 * goalPillMinimumWidth + 2 * goalPillRowSpacing ? GoalPillArrangement::row
                                                                             : GoalPillArrangement::column;
}

std::array<QRectF, 3> goalPillRects(qreal width, GoalPillArrangement arrangement, qreal pillHeight)
{
    std::array<QRectF, 3> rects;
    if (arrangement == GoalPillArrangement::row) {
        // A width of 534 gives (534 - 24) / 3 = 170 for each pill, at x 0, 182 and 364.
        const qreal pillWidth = (width - 2 * goalPillRowSpacing) / 3;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            rects.at(i) = QRectF(static_cast<qreal>(i) * (pillWidth + goalPillRowSpacing), 0, pillWidth, pillHeight);
        }
    } else {
        // Below the minimum the pills keep their width and run past the right edge instead of
        // shrinking: a width of 150 still yields pills 170 wide.
        const qreal pillWidth = std::max(width, goalPillMinimumWidth);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            rects.at(i)
                = QRectF(0, static_cast<qreal>(i) * (pillHeight + goalPillColumnSpacing), pillWidth, pillHeight);
        }
    }
    return rects;
}

DailyGoalsCard::DailyGoalsCard(const KitEnvironment& kit, const ProgressViewModel& model, QWidget* parent)
    : CardView(nullptr, CardStyle{.padding = 16, .cornerRadius = 14, .elevation = CardElevation::raised}, parent)
    , m_kit(kit)
    , m_model(&model)
{
    setObjectName(QStringLiteral("dailyGoalsCard"));
    m_header = new GoalsHeader(kit);
    // The pills must exist before PillArea is built, because it copies the pointers and adopts the
    // widgets.
    for (GoalPill*& pill : m_pills) {
        pill = new GoalPill(kit);
    }
    m_pillArea = new PillArea(m_pills);
    m_summary = new KitTextBlock(QString(), TypeRamp::font(TextStyle::caption), Color::secondaryLabel);
    setContent(new DayCardColumn(cardSpacing, {m_header, m_pillArea, m_summary}));
    connect(&model, &ProgressViewModel::changed, this, &DailyGoalsCard::refresh);
    // Fills in the first content, since the signal reports later changes. It has to come after the
    // header, pills and summary are created, as refresh() uses them unchecked.
    refresh();
}

GoalPillArrangement DailyGoalsCard::arrangement() const
{
    // Follows the pill area's current width, so the answer is meaningful once the card has been
    // laid out.
    return goalPillArrangement(m_pillArea->width());
}

void DailyGoalsCard::refresh()
{
    // The QPointer turns null when the model is destroyed; the card then keeps what it last
    // showed.
    if (!m_model) {
        return;
    }
    const DailyGoalsCardContent content = dailyGoalsCardContent(m_model->snapshot().today);
    // Kept for showsBalancedDay() and summaryText(), which answer from the last content shown and
    // not from the model.
    m_shown = content;
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        m_pills.at(i)->setContent(content.pills.at(i));
    }
    // The member is a plain QWidget pointer because GoalsHeader is local to this source; the cast
    // holds as long as the constructor stores a GoalsHeader there.
    static_cast<GoalsHeader*>(m_header)->setBalancedDay(content.balancedDay);
    m_summary->setText(content.summary);
}

} // namespace stelvane
