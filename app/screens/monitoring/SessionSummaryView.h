#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/Celebration.h"
#include "app/screen_models/SessionSummaryStats.h"

#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace stelvane {

class Clock;
class KitEnvironment;
class KitTextBlock;
class RisingRow;
class Scheduler;
class ScoreRing;
class SessionSummaryReveal;

// The session summary window's content: over a divider and the button bar ("View in History",
// "Done"), a scrolling report of the finished session: the score ring beside the verdict, the
// headline numbers, the nudge sentence, the time range and the explainer; then the celebration
// banner of what the session earned, its figures, streaks and charts. When first shown it runs the staged reveal (see
// SessionSummaryReveal), which brings in the celebration banner and the highlight line; the
// reveal goes with the view. Done is the default button: Return clicks it wherever the focus
// is, unless a control takes the key. The kit, the scheduler and the stats' history must
// outlive it.
class SessionSummaryView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumSize{520, 520};
    static constexpr QSize idealSize{580, 660};
    static constexpr qreal ringDiameter = 118;
    static constexpr qreal ringLineWidth = 11;
    static constexpr int minimumTileWidth = 165;
    static constexpr qreal chartHeight = 120;

    struct Actions {
        // What the session earned; asked once, when the reveal starts.
        std::function<QList<Celebration>()> loadCelebrations = {};
        std::function<void()> viewInHistory = {};
        std::function<void()> done = {};
    };

    SessionSummaryView(const KitEnvironment& kit, Scheduler& scheduler, SessionSummaryStats stats,
        const Calendar& calendar, Actions actions, QWidget* parent = nullptr);
    ~SessionSummaryView() override;

    const SessionSummaryStats& stats() const { return m_stats; }
    SessionSummaryReveal& reveal() const { return *m_reveal; }
    ScoreRing& ring() const { return *m_ring; }
    const QString& verdict() const { return m_verdict; }
    const QString& subtitle() const { return m_subtitle; }
    // The highlight line, or null while there is none.
    KitTextBlock* highlightLine() const { return m_highlightLine; }
    qreal highlightOpacity() const;
    qreal ringBrightness() const;
    // The celebration banner's row, or null while the session earned nothing (then the row
    // takes no room).
    RisingRow* celebrationsRow() const { return m_celebrations; }
    qreal celebrationsOpacity() const;
    qreal celebrationsOffset() const;
    QPushButton& viewInHistoryButton() const { return *m_viewInHistory; }
    QPushButton& doneButton() const { return *m_done; }

    QSize sizeHint() const override { return idealSize; }
    QSize minimumSizeHint() const override { return minimumSize; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeReport();
    void placeCelebrations();
    void placeHighlight();
    void showLook();

    const KitEnvironment& m_kit;
    const Clock& m_clock;
    Calendar m_calendar;
    SessionSummaryStats m_stats;
    Actions m_actions;
    QString m_verdict;
    QString m_subtitle;
    SessionSummaryReveal* m_reveal = nullptr;
    ScoreRing* m_ring = nullptr;
    QVBoxLayout* m_report = nullptr;
    QVBoxLayout* m_verdictColumn = nullptr;
    KitTextBlock* m_highlightLine = nullptr;
    RisingRow* m_celebrations = nullptr;
    QPushButton* m_viewInHistory = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace stelvane
