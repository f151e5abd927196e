#include "app/screens/monitoring/SessionSummaryView.h"
#include "app/shell/SceneWindow.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/screens/SessionFixtures.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SessionHistory.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>

#include <limits>

namespace stelvane {

namespace {

using gallery::SessionHistory;

// The fixture session (50 minutes from 09:05) with other figures.
PostureSession finished(double good, double poor, int nudges, double longestGood)
{
    PostureSession session = test::recordedSession();
    session.goodPostureDuration = good;
    session.poorPostureDuration = poor;
    session.warningCount = nudges;
    session.longestGoodStreak = longestGood;
    return session;
}

// An earlier session `daysBefore` the fixture's day, scoring `score`.
PostureSession earlier(int daysBefore, int score, double longestGood)
{
    PostureSession session = test::recordedSession(0);
    session.id = QUuid::createUuid();
    session.startDate = session.startDate.addingSeconds(-86'400.0 * daysBefore);
    session.endDate = session.endDate.addingSeconds(-86'400.0 * daysBefore);
    session.goodPostureDuration = 30.0 * score;
    session.poorPostureDuration = 30.0 * (100 - score);
    session.longestGoodStreak = longestGood;
    return session;
}

struct SummaryState {
    const char* name;
    PostureSession session;
    QList<PostureSession> before;
    double secondsIn = 1; // of the reveal when drawn
    bool reduceMotion = false;
    QSize size = SessionSummaryView::idealSize;
    QList<Celebration> earned = {};
};

// The summary window's content, `secondsIn` into its reveal.
GalleryEntry summarySheet(const SummaryState& state)
{
    return GalleryEntry{
        .component = QStringLiteral("summary"),
        .state = QString::fromLatin1(state.name),
        .size = state.size,
        .paint =
            [state](QPainter& painter, const GalleryScene& scene) {
                SessionHistory world(state.before + QList<PostureSession>{state.session}, "en_GB");
                const bool reduced = scene.kit.reduceMotion().isOn();
                scene.kit.reduceMotion().setOn(state.reduceMotion);
                SessionSummaryView view(scene.kit, world.clock, SessionSummaryStats(state.session, &world.history),
                    world.history.calendar(), {.loadCelebrations = [earned = state.earned] { return earned; }});
                view.setAttribute(Qt::WA_DontShowOnScreen);
                view.resize(state.size);
                view.setPalette(scene.palette);
                view.show();
                world.clock.advanceSeconds(state.secondsIn);
                QCoreApplication::processEvents();
                gallery::drawWidget(painter, scene, view, QRect(QPoint(0, 0), state.size));
                scene.kit.reduceMotion().setOn(reduced);
            },
    };
}

} // namespace

void addSummaryEntries(std::vector<GalleryEntry>& entries)
{
    // Above the week's 80 and 88, below an earlier calm stretch.
    const SummaryState steadiest{.name = "excellent-steadiest",
        .session = finished(2910, 90, 0, 1130),
        .before = {earlier(3, 80, 1500), earlier(2, 88, 900)}};
    const SummaryState calm{.name = "longest-calm-stretch",
        .session = finished(2850, 150, 0, 1500),
        .before = {earlier(9, 92, 1200), earlier(2, 97, 600)}};
    entries.push_back(summarySheet(steadiest));
    entries.push_back(summarySheet(calm));
    // A window drawn out to the whole report.
    entries.push_back(
        summarySheet({.name = "solid", .session = test::recordedSession(), .before = {}, .size = QSize(580, 1180)}));
    entries.push_back(
        summarySheet({.name = "restless", .session = finished(1200, 1800, 14, 300), .before = {earlier(1, 60, 600)}}));
    // A load that is not a number, with no series: every load text reads "—", the added ones too.
    PostureSession unknownLoad = test::recordedSession(0);
    unknownLoad.averageNeckLoadKg = std::numeric_limits<double>::quiet_NaN();
    entries.push_back(
        summarySheet({.name = "unknown-load", .session = unknownLoad, .before = {}, .size = QSize(580, 1180)}));
    SummaryState earning = steadiest;
    earning.name = "celebrations";
    earning.earned = {{Badge::firstTenMinuteSession}, {DailyGoal::upright}};
    entries.push_back(summarySheet(earning));
    // The ring at its brightest, the highlight just in, the celebrations on their way up.
    SummaryState glowing = calm;
    glowing.name = "mid-reveal";
    glowing.secondsIn = 0.3;
    glowing.earned = {{Celebration::BalancedDay{}}};
    entries.push_back(summarySheet(glowing));
    // As the window opens on a 1280 × 720 screen under a 32-point panel: the report scrolls.
    SummaryState small = earning;
    small.name = "screen-1280x720";
    small.size = fittedWindowSize(SessionSummaryView::idealSize, SessionSummaryView::minimumSize,
        QRect(0, 32, 1280, 688), QMargins(0, SceneWindow::titleBarAllowance, 0, 0));
    entries.push_back(summarySheet(small));
    SummaryState reduced = earning;
    reduced.name = "reduce-motion";
    reduced.reduceMotion = true;
    entries.push_back(summarySheet(reduced));
}

} // namespace stelvane
