/*
 * Paints the small instruments: score rings, the score explainer, the posture gauge and the guided
 * stretch. Unlike a whole screen, these widgets are never shown; they are constructed inside the
 * paint function, brought to the end of their transition where they have one, and drawn at a
 * computed place. Sheet sizes are settled at registration, so a height that depends on text is
 * measured then, with the same width and state that painting uses later. Gauge and stretch states
 * come from tables, with one entry for each row.
 */
#include "app/foundation/VirtualScheduler.h"
#include "app/ui_kit/GuidedStretchView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PostureGauge.h"
#include "app/ui_kit/ScoreExplainer.h"
#include "app/ui_kit/ScoreRing.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <memory>

namespace stelvane {

namespace {

using gallery::caption;
using gallery::drawWidget;

// Draws a ring at its natural size with its frame's top left at `topLeft`.
void drawRing(QPainter& painter, const GalleryScene& scene, ScoreRing& ring, QPoint topLeft)
{
    // A ring may start by animating towards its score. Ending that first makes the picture show
    // the score itself.
    ring.finishTransition();
    drawWidget(painter, scene, ring, QRect(topLeft, ring.sizeHint()));
}

GalleryEntry ringScoresSheet()
{
    constexpr int cell = 150;
    // A missing score and a score of 0 are separate cases, which is why the type is optional. The
    // sheet is five cells wide to match the five rows here, so a new row needs a wider sheet.
    const std::pair<const char*, std::optional<int>> scores[]
        = {{"No score", std::nullopt}, {"0", 0}, {"54", 54}, {"79", 79}, {"120", 120}};
    return GalleryEntry{
        .component = QStringLiteral("score-ring"),
        .state = QStringLiteral("scores"),
        .size = QSize(cell * 5, 180),
        .paint =
            [scores](QPainter& painter, const GalleryScene& scene) {
                // Left edge of the current cell. The ring is centred in it: in the second cell, a
                // ring 130 wide starts at 150 + (150 - 130) / 2 = 160.
                int left = 0;
                for (const auto& [name, score] : scores) {
                    ScoreRing ring(scene.kit, score, QString(), 120, 12);
                    const QSize size = ring.sizeHint();
                    drawRing(painter, scene, ring, QPoint(left + (cell - size.width()) / 2, 12));
                    caption(painter, scene, QRectF(left, 150, cell, 24), QString::fromUtf8(name), Qt::AlignCenter);
                    left += cell;
                }
            },
    };
}

GalleryEntry ringTodaySheet()
{
    return GalleryEntry{
        .component = QStringLiteral("score-ring"),
        .state = QStringLiteral("today"),
        .size = QSize(180, 180),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                ScoreRing ring(scene.kit, 88, QStringLiteral("Today"), 140, 14);
                const QSize size = ring.sizeHint();
                drawRing(painter, scene, ring, QPoint((180 - size.width()) / 2, (180 - size.height()) / 2));
            },
    };
}

GalleryEntry ringCompactSheet()
{
    return GalleryEntry{
        .component = QStringLiteral("score-ring"),
        .state = QStringLiteral("compact-session"),
        .size = QSize(260, 84),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                // The ring comes back as a pointer that this function owns, unlike the rings
                // above, which live on the stack.
                std::unique_ptr<ScoreRing> ring(ScoreRing::compact(scene.kit, 72, QStringLiteral("Session")));
                const QSize size = ring->sizeHint();
                drawRing(painter, scene, *ring, QPoint(12, (84 - size.height()) / 2));
                caption(painter, scene, QRectF(90, 0, 170, 84), QStringLiteral("Posture score, Session"));
            },
    };
}

GalleryEntry explainerButtonSheet()
{
    return GalleryEntry{
        .component = QStringLiteral("score-explainer"),
        .state = QStringLiteral("button"),
        .size = QSize(240, 48),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                ScoreExplainerButton button(scene.kit);
                const QSize size = button.sizeHint();
                drawWidget(painter, scene, button, QRect(QPoint(16, (48 - size.height()) / 2), size));
            },
    };
}

// Measures a temporary explainer, a widget, at the moment of registration. The application object
// must therefore exist before the entries are collected.
GalleryEntry explainerPopupSheet()
{
    // The popup as it opens under its button: the explainer's own height decides the picture's.
    const int popupHeight = ScoreExplainer().heightForWidth(scoreExplainerPopupWidth - 2 * scoreExplainerPopupPadding)
        + 2 * scoreExplainerPopupPadding;
    constexpr int buttonRow = 40;
    // Height is the button's row, the popup and 16 below it: a popup of 300 gives 40 + 300 + 16 =
    // 356. The extra 32 in width are margins of 16 on either side.
    return GalleryEntry{
        .component = QStringLiteral("score-explainer"),
        .state = QStringLiteral("popup"),
        .size = QSize(scoreExplainerPopupWidth + 32, buttonRow + popupHeight + 16),
        .paint =
            [popupHeight](QPainter& painter, const GalleryScene& scene) {
                ScoreExplainerButton button(scene.kit);
                const QSize size = button.sizeHint();
                // The middle of the popup, not of the button. The button is placed around it, so a
                // popup 320 wide has its centre at 176 and a button 24 wide starts at 164.
                const int centre = 16 + scoreExplainerPopupWidth / 2;
                drawWidget(painter, scene, button,
                    QRect(QPoint(centre - size.width() / 2, (buttonRow - size.height()) / 2 + 4), size));
                // Tied to the button, so it is declared after it and destroyed before it.
                ScoreExplainerPopup popup(&button);
                drawWidget(painter, scene, popup, QRect(16, buttonRow, scoreExplainerPopupWidth, popupHeight));
            },
    };
}

// The pointers refer to string literals, which live as long as the program. Copies of a row stay
// valid after the table is gone.
struct GaugeState {
    const char* state;
    const char* description;
    PostureGaugeInput input;
};

std::vector<GaugeState> gaugeStates()
{
    // Values are given by position, so a change in the field order of PostureGaugeInput can alter
    // these pictures without a compile error. Each description repeats its row's numbers and has
    // to be kept in step.
    return {
        {"centred", "Upright, threshold 15", {0, 15, 45, false, 10, false}},
        {"poor", "+30, threshold 25, poor", {30, 25, 45, true, 10, false}},
        {"pinned-left", "-60, threshold 15", {-60, 15, 45, false, 10, false}},
        {"value", "12.4 with its value", {12.4, 15, 45, false, 10, true}},
    };
}

// A gauge with its value written out gets a sheet 80 high instead of 54. The row is copied into
// the closure, as the reference passed in doesn't last until painting.
GalleryEntry gaugeSheet(const GaugeState& state)
{
    constexpr int width = 280;
    return GalleryEntry{
        .component = QStringLiteral("posture-gauge"),
        .state = QString::fromUtf8(state.state),
        .size = QSize(width, state.input.showsValue ? 80 : 54),
        .paint =
            [state](QPainter& painter, const GalleryScene& scene) {
                caption(painter, scene, QRectF(16, 4, width - 32, 22), QString::fromUtf8(state.description));
                PostureGauge gauge(scene.kit, state.input);
                gauge.finishTransition();
                // The width is set by the sheet, 280 - 32 = 248, while the height is the gauge's
                // own.
                drawWidget(painter, scene, gauge, QRect(16, 30, width - 32, gauge.sizeHint().height()));
            },
    };
}

struct StretchState {
    const char* state;
    GuidedStretch guide;
    // How long the stretch has been running at the moment of the picture.
    double secondsIn;
};

std::vector<StretchState> stretchStates()
{
    // Any instant would do: only the time since the start counts, and the clock used for painting
    // is set relative to it.
    const Date start{800'000'000};
    const Stretch& chinTuck = GuidedStretch::stretchAt(0);
    const Stretch& shoulderRolls = GuidedStretch::stretchAt(1);
    // Changed on a copy, since the stretch itself is shared and const. With 60 seconds in all and
    // 15 gone, 45 remain, the "0-45" in the state's name.
    Stretch longer = shoulderRolls;
    longer.durationSeconds = 60;
    // Again a copy, here to show the layout without any instructions.
    Stretch bare = GuidedStretch::stretchAt(2);
    bare.instructions.clear();
    return {
        {"start", {chinTuck, start}, 0},
        {"shoulder-rolls-0-45", {longer, start}, 15},
        {"complete", {GuidedStretch::stretchAt(4), start}, 40},
        {"no-instructions", {bare, start}, 5},
    };
}

GalleryEntry stretchSheet(const StretchState& state)
{
    constexpr int width = 340;
    // Whether the stretch is complete changes its layout, so it is worked out before the height,
    // for the same instant the painting clock will show.
    const bool complete = guidedStretchLook(state.guide, state.guide.startedAt.addingSeconds(state.secondsIn)).complete;
    // Rounded up so that a fractional height isn't cut off: 200.3 becomes 201, and the sheet is
    // 233 high with its margins. The width passed in must equal the one drawn at, or the text
    // would wrap differently.
    const int height = qCeil(guidedStretchLayout(state.guide.stretch, complete, width - 32).size.height());
    return GalleryEntry{
        .component = QStringLiteral("guided-stretch"),
        .state = QString::fromUtf8(state.state),
        .size = QSize(width, height + 32),
        .paint =
            [state, height](QPainter& painter, const GalleryScene& scene) {
                // Stands at `secondsIn` after the start and doesn't advance, so the time shown
                // agrees with the height measured above. It is declared before the view that reads
                // it.
                VirtualScheduler clock(state.guide.startedAt.addingSeconds(state.secondsIn));
                GuidedStretchView view(scene.kit, clock, state.guide);
                view.finishTransition();
                drawWidget(painter, scene, view, QRect(16, 16, width - 32, height));
            },
    };
}

} // namespace

void addInstrumentEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(ringScoresSheet());
    entries.push_back(ringTodaySheet());
    entries.push_back(ringCompactSheet());
    entries.push_back(explainerButtonSheet());
    entries.push_back(explainerPopupSheet());
    // The tables are temporaries, kept alive by the loop. The entries outlast them because they
    // hold copies of their rows.
    for (const GaugeState& state : gaugeStates()) {
        entries.push_back(gaugeSheet(state));
    }
    for (const StretchState& state : stretchStates()) {
        entries.push_back(stretchSheet(state));
    }
}

} // namespace stelvane
