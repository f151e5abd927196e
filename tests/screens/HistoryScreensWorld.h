#pragma once

#include "app/screen_models/InsightsViewModel.h"
#include "tests/ui_kit/ProgressWorld.h"

#include <QList>

// The progress and insights models over one temporary store at noon on Thursday 20 June 2024
// in Berlin, with the histories the screens' tests and the gallery show.
namespace stelvane::test {

struct HistoryScreensWorld : ProgressWorld {
    HistoryScreensWorld() = default;

    // Sets the first calibration, which earns its badge.
    void calibrate(Date when)
    {
        AppSettings calibrated = settings.settings();
        calibrated.firstCalibrationDate = when;
        settings.setSettings(calibrated);
        settle();
    }

    // Monday to Wednesday of this week, nothing yet today: a posture streak of three at risk,
    // five breaks towards this week's ten, level 2 and three badges.
    void midway()
    {
        calibrate(berlinAt(17, 8));
        store({session(berlinAt(17, 9), 30, 0.8, 2), session(berlinAt(18, 9), 30, 0.8, 2),
            session(berlinAt(19, 7), 15, 0.6, 1)});
    }

    // A first early session in April, then after weeks away a run of 31 days up to today with
    // twenty breaks each: every level, every badge and the challenge done.
    void everythingReached()
    {
        calibrate(berlinAt(1, 8).addingSeconds(-61 * 86'400.0));
        QList<PostureSession> sessions{session(berlinAt(1, 7).addingSeconds(-61 * 86'400.0), 12, 0.8, 0)};
        for (int day = 0; day < 31; ++day) {
            sessions.append(session(berlinAt(20, 8).addingSeconds(-day * 86'400.0), 20, 0.8, 20));
        }
        store(sessions);
    }

    // Monday to today with breaks, scores from 54 to 88, and a calmer week before it.
    void fullWeek()
    {
        QList<PostureSession> sessions;
        const double shares[] = {0.88, 0.8, 0.79, 0.55};
        for (int day = 17; day <= 20; ++day) {
            PostureSession one = session(berlinAt(day, 9), 40, shares[day - 17], 2);
            one.warningCount = 3;
            sessions.append(one);
        }
        PostureSession before = session(berlinAt(12, 9), 60, 0.7, 1);
        before.warningCount = 20;
        sessions.append(before);
        store(sessions);
    }

    // Monday and Wednesday only, Wednesday's at a score of 0; nothing the week before.
    void weekWithGaps() { store({session(berlinAt(17, 9), 30, 0.72, 1), session(berlinAt(19, 9), 20, 0.0, 0)}); }

    // Sessions this week and last, none with a break.
    void weekWithoutBreaks() { store({session(berlinAt(18, 9), 45, 0.66, 0), session(berlinAt(11, 9), 30, 0.6, 0)}); }

    InsightsViewModel insights{
        InsightsViewModel::Sources{.history = history, .clock = scheduler, .calendars = calendars}};
};

} // namespace stelvane::test
