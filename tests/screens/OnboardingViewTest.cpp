/*
 * Checks the first-run flow at three levels: the order of the steps, the sentences chosen for a
 * step or permission state, and the live view with its buttons, switches and stored results. The
 * view tests share a fixture holding one in-memory world and one view over it. They look child
 * widgets up by object name, drive them by clicks, keys or direct calls, then read the fakes and
 * the settings store to see what came through. Later steps are reached by going forward through
 * the earlier ones, so the side effects of those arrivals happen too.
 */
#include "app/screens/monitoring/NotificationPermissionControl.h"
#include "app/screens/monitoring/OnboardingStep.h"
#include "app/screens/monitoring/StepIndicator.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/TextButton.h"
#include "app/ui_kit/ToggleSwitch.h"
#include "tests/screens/OnboardingWorld.h"
#include "tests/support/CalibratedSettings.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace stelvane {
namespace {

using test::OnboardingWorld;

TEST(OnboardingStep, RawValuesRunFromZeroToFourAndTheEndsHold)
{
    struct Row {
        OnboardingStep step;
        qint64 raw;
        OnboardingStep next;
        OnboardingStep previous;
    };
    // The first and last rows hold the edge cases: previous of welcome is welcome and next of
    // ready is ready, so neither function wraps or fails at an end.
    const Row rows[] = {
        {OnboardingStep::welcome, 0, OnboardingStep::hardware, OnboardingStep::welcome},
        {OnboardingStep::hardware, 1, OnboardingStep::privacy, OnboardingStep::welcome},
        {OnboardingStep::privacy, 2, OnboardingStep::notifications, OnboardingStep::hardware},
        {OnboardingStep::notifications, 3, OnboardingStep::ready, OnboardingStep::privacy},
        {OnboardingStep::ready, 4, OnboardingStep::ready, OnboardingStep::notifications},
    };
    // The loop indexes allCases by row number, so a length mismatch has to stop the test here. A
    // step added to the enum without a row fails on this line.
    ASSERT_EQ(allCases<OnboardingStep>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allCases<OnboardingStep>()[i], row.step);
        EXPECT_EQ(rawValue(row.step), row.raw);
        EXPECT_EQ(onboardingStepFromRaw(row.raw), row.step);
        EXPECT_EQ(next(row.step), row.next);
        EXPECT_EQ(previous(row.step), row.previous);
    }
    // Raw values are not clamped the way next and previous are: one below, one above and the
    // lowest possible integer must each give no step at all.
    for (const qint64 outside : {qint64{-1}, qint64{5}, std::numeric_limits<qint64>::min()}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(onboardingStepFromRaw(outside), std::nullopt);
    }
}

// Every sentence of the flow, in each state of the permission row.
QStringList everyText()
{
    // The steps are asked for without a motion origin, so the hardware body collected here is the
    // general one about the active output, not the head tracker or recording variant.
    QStringList texts;
    for (const OnboardingStep step : allCases<OnboardingStep>()) {
        const OnboardingStepContent content = onboardingStepContent(step);
        texts << content.title << content.body;
    }
    for (const NotificationAuthorization status : allCases<NotificationAuthorization>()) {
        const NotificationPermissionContent content = notificationPermissionContent(status);
        // A state without a status label adds an empty string, which passes the forbidden-word
        // checks without special handling.
        texts << content.note << (content.status ? content.status->text : QString());
    }
    return texts;
}

TEST(OnboardingTexts, SpeakOfThisComputerAndTheAdviceThatHoldsHere)
{
    EXPECT_TRUE(onboardingStepContent(OnboardingStep::hardware)
            .body.contains(
                QStringLiteral("make it the active output for this computer \u2014 Stelvane does the rest.")));
    EXPECT_TRUE(onboardingStepContent(OnboardingStep::privacy)
            .body.endsWith(QStringLiteral("Your history and settings stay on this computer.")));
    EXPECT_EQ(notificationPermissionContent(NotificationAuthorization::unavailable).note,
        QStringLiteral("Notifications aren't available: no notification service is running on this desktop."));
    for (const QString& text : everyText()) {
        SCOPED_TRACE(text.toStdString());
        // The match is case-sensitive and finds parts of words, so a capitalised word that merely
        // starts with these three letters would fail as well.
        EXPECT_FALSE(text.contains(QStringLiteral("Mac")));
        EXPECT_FALSE(text.contains(QStringLiteral("Applications folder")));
        EXPECT_FALSE(text.contains(QStringLiteral("menu bar")));
    }
}

TEST(OnboardingTexts, TheHeadsetStepSaysWhereHeadMotionComesFrom)
{
    // The first two rows share one origin and look for two phrases in the same body. The port in
    // the expected text, 5151, is the one given to the tracker, which shows that the sentence is
    // built from the origin. The strings are UTF-16 because of the curly quotes.
    const struct {
        HeadMotionOrigin origin;
        const char16_t* says;
    } rows[] = {
        {HeadMotionOrigin::tracker(5151),
            u"a head tracker sending \u201CUDP over network\u201D poses to 127.0.0.1:5151"},
        {HeadMotionOrigin::tracker(5151), u"replayed with --motion-replay"},
        {HeadMotionOrigin::recording(QStringLiteral("desk.txt")), u"comes from the recording desk.txt"},
    };
    for (const auto& row : rows) {
        const OnboardingStepContent content
            = onboardingStepContent(OnboardingStep::hardware, {.motionOrigin = row.origin});
        EXPECT_TRUE(content.body.contains(QString::fromUtf16(row.says))) << content.body.toStdString();
        // Once the source of head motion is known, the advice about the active output must be
        // gone, not merely joined by the new sentence.
        EXPECT_FALSE(content.body.contains(QStringLiteral("output"))) << content.body.toStdString();
    }
}

class OnboardingViewTest : public ::testing::Test {
protected:
    // Member initialisers run before this body, so the view already exists when reduced motion
    // goes on. The fade test switches it off again before taking its first step.
    OnboardingViewTest() { world.kit.reduceMotion().setOn(true); }

    template <class T>
    T& child(const char* name) const
    {
        // The search covers all descendants and also needs the type to match, so a widget with the
        // right name but another class counts as missing. With no object to return a reference to,
        // the helper records the name and then aborts the whole test program.
        auto* found = view->findChild<T*>(QString::fromLatin1(name));
        if (!found) {
            ADD_FAILURE() << "no " << name;
            std::abort();
        }
        return *found;
    }
    // Visibility is judged relative to the view, so the answer is right even in a test that never
    // shows the window itself.
    bool shows(const char* name) const { return child<QWidget>(name).isVisibleTo(view.get()); }
    QString forwardTitle() const { return child<PrimaryButton>("forward").content().title; }
    // Moves forward only, so the target must be the current step or a later one. A test that
    // visits several steps has to ask for them in ascending order.
    void walkTo(OnboardingStep step)
    {
        while (view->step() != step) {
            view->goForward();
        }
    }

    OnboardingWorld world;
    int primes = 0;
    // Declared last so that it is built after, and destroyed before, the world it works on and the
    // counter its callback increments.
    std::unique_ptr<OnboardingView> view = world.makeView({.primeMotion = [this] { ++primes; }});
};

TEST_F(OnboardingViewTest, EachStepHasItsButtonsDotsAndControls)
{
    struct Row {
        OnboardingStep step;
        bool back;
        const char* forward;
        const char* label;
        const char* control; // the one step control shown, if any
    };
    const Row rows[] = {
        {OnboardingStep::welcome, false, "Next", "Step 1 of 5", nullptr},
        {OnboardingStep::hardware, true, "Next", "Step 2 of 5", "hearNudge"},
        {OnboardingStep::privacy, true, "Next", "Step 3 of 5", nullptr},
        {OnboardingStep::notifications, true, "Next", "Step 4 of 5", "notificationNote"},
        {OnboardingStep::ready, true, "Get Started", "Step 5 of 5", "launchAtLogin"},
    };
    view->show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        walkTo(row.step);
        EXPECT_EQ(shows("back"), row.back);
        EXPECT_EQ(forwardTitle(), QString::fromLatin1(row.forward));
        // Read through the accessibility interface, so this checks the name a screen reader would
        // get for the indicator.
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(&child<StepIndicator>("stepIndicator"))->text(QAccessible::Name),
            QString::fromLatin1(row.label));
        // The expected title is built with the same motion origin the world hands to the view, so
        // both sides describe the same situation.
        EXPECT_EQ(child<KitTextBlock>("stepTitle").text(),
            onboardingStepContent(row.step, {.motionOrigin = OnboardingWorld::motionOrigin}).title);
        for (const char* control : {"hearNudge", "notificationNote", "launchAtLogin"}) {
            // Checks absence as well as presence: on hardware, hearNudge must show while the other
            // two stay hidden, and on welcome, where control is null, all three must be hidden.
            EXPECT_EQ(shows(control), row.control && qstrcmp(control, row.control) == 0) << control;
        }
    }
    EXPECT_EQ(view->size(), OnboardingView::fixedSize);
}

TEST_F(OnboardingViewTest, ThePrivacyStepOffersSyncOnlyWhereThisRunCanSync)
{
    // The rows run in order on one view, so the third proves that the sync sentence is withdrawn
    // again and not just added once.
    const struct {
        const char* name;
        bool available;
        bool offersSync;
    } rows[] = {
        {"at first", false, false},
        {"sync available", true, true},
        {"unavailable again", false, false},
    };
    walkTo(OnboardingStep::privacy);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set while the step shows, so the body must follow in place.
        view->setSyncAvailable(row.available);
        const QString body = child<KitTextBlock>("stepBody").text();
        EXPECT_EQ(body.contains(QStringLiteral("iCloud")), row.offersSync) << body.toStdString();
        EXPECT_EQ(body.contains(QStringLiteral("stay on this computer.")), !row.offersSync);
    }
}

TEST_F(OnboardingViewTest, BackAndReturnMoveBetweenStepsWhereverTheFocusIs)
{
    view->show();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->step(), OnboardingStep::hardware);
    child<TextButton>("back").click();
    EXPECT_EQ(view->step(), OnboardingStep::welcome);

    walkTo(OnboardingStep::ready);
    auto& toggle = child<ToggleSwitch>("launchAtLogin");
    toggle.setFocus();
    // The key goes to the focused switch, not to the view. On the ready step the forward button
    // finishes the flow, so the completed flag below proves that Return got through to it while
    // the switch stayed unchanged.
    QTest::keyClick(&toggle, Qt::Key_Return);
    EXPECT_FALSE(toggle.isChecked()) << "Return is the forward button's, not the switch's";
    EXPECT_TRUE(world.store.settings().hasCompletedOnboarding);
}

TEST_F(OnboardingViewTest, TheStepFadesInPlaceOverTwoTenthsOfASecond)
{
    world.kit.reduceMotion().setOn(false);
    view->show();
    view->goForward();
    EXPECT_TRUE(view->isTransitioning());
    EXPECT_EQ(view->step(), OnboardingStep::hardware) << "the new step is there at once, under the fading one";
    // Ends the fade directly, so the test does not have to wait in real time.
    view->finishTransition();
    EXPECT_FALSE(view->isTransitioning());
}

TEST_F(OnboardingViewTest, EveryArrivalAtTheHeadsetStepPrimesMotionAndTheCueCanBeHeard)
{
    view->goForward(); // hardware
    view->goForward(); // privacy
    view->goBack(); // hardware again
    // Hardware is entered twice, once from welcome and once back from privacy, and the arrival at
    // privacy adds nothing: 1 + 0 + 1 = 2.
    EXPECT_EQ(primes, 2);

    child<PrimaryButton>("hearNudge").click();
    // The next line indexes the list, so an empty one must stop the test here. Exactly one cue
    // also rules out a double play.
    ASSERT_EQ(world.audio.cues.size(), 1u);
    EXPECT_EQ(world.audio.cues[0].sound, world.store.settings().beepSound);
}

TEST_F(OnboardingViewTest, ThePermissionRowFollowsTheProviderAndRefreshesEachTimeItIsShown)
{
    // The three flags stand for the request button, the status label and the settings link. Denied
    // is the one state with two of them, while unavailable has none and leaves just the note.
    struct Row {
        NotificationAuthorization status;
        bool allow;
        bool label;
        bool link;
    };
    const Row rows[] = {
        {NotificationAuthorization::notDetermined, true, false, false},
        {NotificationAuthorization::authorized, false, true, false},
        {NotificationAuthorization::denied, false, true, true},
        {NotificationAuthorization::unavailable, false, false, false},
    };
    view->show();
    walkTo(OnboardingStep::notifications);
    EXPECT_EQ(world.notifications.refreshes, 1);
    view->goBack();
    view->goForward();
    // Leaving for privacy does not refresh; coming back does, which takes the count from 1 to 2.
    EXPECT_EQ(world.notifications.refreshes, 2);

    for (const Row& row : rows) {
        SCOPED_TRACE(toRaw(row.status).toStdString());
        // The view stays on this step throughout, so the row has to change in place when the
        // provider reports a new status.
        world.notifications.changeStatus(row.status);
        EXPECT_EQ(shows("allowNotifications"), row.allow);
        EXPECT_EQ(shows("notificationStatus"), row.label);
        EXPECT_EQ(shows("openNotificationSettings"), row.link);
        EXPECT_EQ(child<KitTextBlock>("notificationNote").text(), notificationPermissionContent(row.status).note);
    }

    // The loop ends on unavailable, where the request button is hidden, so the status is set back
    // to the one that offers it. The same is done with denied before the settings link is clicked.
    world.notifications.changeStatus(NotificationAuthorization::notDetermined);
    child<PrimaryButton>("allowNotifications").click();
    EXPECT_EQ(world.notifications.authorizationRequests, 1);
    world.notifications.changeStatus(NotificationAuthorization::denied);
    child<TextButton>("openNotificationSettings").click();
    EXPECT_EQ(world.notifications.settingsOpened, 1);
}

TEST_F(OnboardingViewTest, TheSwitchesWriteThroughTheModelAndMenuBarOnlyWaitsForATrayHost)
{
    view->show();
    walkTo(OnboardingStep::ready);
    auto& login = child<ToggleSwitch>("launchAtLogin");
    auto& menuBarOnly = child<ToggleSwitch>("menuBarOnly");

    login.click();
    EXPECT_TRUE(world.store.settings().launchAtLoginEnabled);
    // The whole log is compared, so one click must cause a single registration and nothing else.
    EXPECT_EQ(world.log, QStringList{QStringLiteral("loginItem.register")});
    // A login item that cannot be written springs the switch back.
    world.loginItem.switchFails = true;
    login.click();
    login.click();
    EXPECT_FALSE(login.isChecked());

    bool modeReported = false;
    // The flag starts false and takes the reported value, so it turns true only if the callback
    // ran and was told that the mode is on.
    world.settings.setOnMenuBarOnlyModeChanged([&modeReported](bool on) { modeReported = on; });
    menuBarOnly.click();
    EXPECT_TRUE(world.store.settings().menuBarOnlyMode);
    EXPECT_TRUE(modeReported);

    // Availability governs whether the switch can be used, not what is stored, so the choice is
    // still there when a tray host returns.
    view->setMenuBarOnlyAvailable(false);
    EXPECT_FALSE(menuBarOnly.isEnabled());
    EXPECT_TRUE(menuBarOnly.isChecked()) << "the stored value is kept and shown";
    EXPECT_TRUE(world.store.settings().menuBarOnlyMode);
    view->setMenuBarOnlyAvailable(true);
    EXPECT_TRUE(menuBarOnly.isEnabled());
}

TEST_F(OnboardingViewTest, GetStartedRecordsOnboardingStampsAFirstCalibrationAndHandsOver)
{
    struct Row {
        const char* name;
        bool calibrated;
        std::optional<Date> storedDate;
        std::optional<Date> expectedDate;
    };
    // The second row expects the world's start time because nothing advances the virtual clock:
    // the missing date is filled with 800'000'000. The third keeps its 5.0, so an existing date is
    // not overwritten, and without a calibration no date is made up.
    const Row rows[] = {
        {"no calibration", false, std::nullopt, std::nullopt},
        {"a calibration without a date", true, std::nullopt, OnboardingWorld::start},
        {"a calibration with a date", true, Date{5.0}, Date{5.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings settings = row.calibrated ? test::calibratedSettings() : AppSettings{};
        settings.firstCalibrationDate = row.storedDate;
        world.store.setSettings(settings);

        QStringList steps;
        // A separate view is built for each row because the fixture's own has no finished or
        // dismiss action. The callbacks write to steps by reference, so steps is declared first
        // and outlives the view.
        auto finishing = world.makeView({
            .finished =
                [&] {
                    // Loads from the backing defaults rather than asking the store, so the text
                    // recorded tells whether the settings had been persisted by the time finished
                    // was called.
                    const std::optional<AppSettings> saved = SettingsStore::load(world.defaults);
                    steps << (saved && saved->hasCompletedOnboarding ? QStringLiteral("finished after saving")
                                                                     : QStringLiteral("finished before saving"));
                },
            .dismiss = [&] { steps << QStringLiteral("dismissed"); },
        });
        while (finishing->step() != OnboardingStep::ready) {
            finishing->goForward();
        }
        EXPECT_TRUE(steps.isEmpty());
        finishing->goForward();

        // Comparing the full list fixes the order and the count: finished once, then dismissed
        // once.
        EXPECT_EQ(steps, (QStringList{QStringLiteral("finished after saving"), QStringLiteral("dismissed")}));
        const std::optional<AppSettings> saved = SettingsStore::load(world.defaults);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->hasCompletedOnboarding);
        EXPECT_EQ(saved->firstCalibrationDate, row.expectedDate);
        // The persisted copy and the one in memory must agree in every compared setting, not just
        // in the two fields checked above.
        EXPECT_EQ(*saved, world.store.settings());
    }
}

TEST_F(OnboardingViewTest, ClosingEarlyLeavesOnboardingUndoneAndKeepsTheChoices)
{
    view->show();
    walkTo(OnboardingStep::ready);
    child<ToggleSwitch>("launchAtLogin").click();
    view->close();

    EXPECT_FALSE(world.store.settings().hasCompletedOnboarding);
    // The switch stored its value when it was clicked, so closing the window before Get Started
    // does not lose it.
    EXPECT_TRUE(world.store.settings().launchAtLoginEnabled);
    EXPECT_EQ(world.log, QStringList{QStringLiteral("loginItem.register")});
}

} // namespace
} // namespace stelvane
