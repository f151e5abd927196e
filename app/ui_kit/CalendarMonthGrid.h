#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;

namespace stelvane {

// The row of weekday symbols over a month grid: seven columns sharing the width, `spacing`
// apart, each symbol in the caption-2 font at semibold weight in the secondary colour, inset
// by `horizontalInset` on both sides and placed by `alignment` within its column. The cells
// speak their own dates, so the header is left out of the accessibility tree.
struct CalendarWeekdayHeaderContent {
    QStringList symbols = {}; // already in display order
    qreal spacing = 0;
    Qt::Alignment alignment = Qt::AlignCenter;
    qreal horizontalInset = 0;

    friend bool operator==(const CalendarWeekdayHeaderContent&, const CalendarWeekdayHeaderContent&) = default;
};

// Column `index` of `count` in a row `width` wide with `spacing` between columns.
QRectF calendarColumnRect(int index, int count, qreal width, qreal spacing, qreal height);

class CalendarWeekdayHeader : public QWidget {
    Q_OBJECT
public:
    explicit CalendarWeekdayHeader(CalendarWeekdayHeaderContent content, QWidget* parent = nullptr);

    const CalendarWeekdayHeaderContent& content() const { return m_content; }
    void setContent(CalendarWeekdayHeaderContent content);

    QSize sizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarWeekdayHeaderContent m_content;
};

enum class GridMove { left, right, up, down };
enum class KeyPressResult { handled, ignored };

// What the month grid reports to the screen that holds it. It keeps no selection or focused
// day: the screen keeps them and redraws its cells.
struct CalendarMonthGridActions {
    std::function<void(GridMove)> onMove = {}; // every arrow key while focused
    std::function<KeyPressResult()> onActivate = {}; // Return, Enter and Space
    std::function<void(bool)> onFocusChange = {}; // the grid took or lost keyboard focus
};

// A month's days as a grid of seven flexible columns (at least 10 wide) and as many rows as
// needed, `spacing` apart, centred; the screen builds each cell. The grid takes keyboard focus
// and draws no focus ring of its own (the screen marks its focused cell). Arrow keys report
// moves; Return, Enter and Space ask the screen to activate, and a key it ignores goes on to
// the parent. Spoken with the given label and hint; the cells are its children.
class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    CalendarMonthGrid(qreal spacing, QString accessibilityLabel, QString accessibilityHint,
        CalendarMonthGridActions actions, QWidget* parent = nullptr);

    // Replaces the cells, one per day in grid order, each built by `cell` (the grid owns them).
    template <class Day, class CellBuilder>
    void setDays(const QList<Day>& days, CellBuilder cell)
    {
        std::vector<QWidget*> cells;
        cells.reserve(static_cast<std::size_t>(days.size()));
        for (const Day& day : days) {
            cells.push_back(cell(day));
        }
        setCells(std::move(cells));
    }
    void setCells(std::vector<QWidget*> cells);
    const std::vector<QWidget*>& cells() const { return m_cells; }

    // Takes or gives up keyboard focus for the screen (the other half of onFocusChange).
    void setFocused(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QGridLayout* m_grid = nullptr;
    CalendarMonthGridActions m_actions;
    std::vector<QWidget*> m_cells;
};

} // namespace stelvane
