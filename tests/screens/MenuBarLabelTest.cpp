#include "app/screens/monitoring/MenuBarLabel.h"
#include "app/foundation/Angles.h"
#include "app/screens/monitoring/MenuBarLabelButton.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/AppearanceProvider.h"
#include "tests/screen_models/StatusModelFixture.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace stelvane {
namespace {

using State = test::FakeSessionStatus::State;

class MenuBarLabelTest : public test::StatusModelFixture {
protected:
    void SetUp() override
    {
        calibrate();
        m_model = makeMenuBar();
    }
    // A running session with the head `degrees` down (negative: up).
    void monitor(PostureState state, double degrees, std::optional<SessionPauseReason> pause = std::nullopt,
        std::optional<double> goodShare = std::nullopt)
    {
        m_session.set(State{.isMonitoring = true,
            .pauseReason = pause,
            .postureState = state,
            .currentPitchDelta = radiansFromDegrees(degrees),
            .headphonesConnected = true,
            .goodPostureRatio = goodShare});
        test::runQueued();
    }

    KitEnvironment m_kit;
    AppearanceProvider m_appearance{nullptr, QPalette()};
    std::unique_ptr<MenuBarViewModel> m_model;
};

TEST_F(MenuBarLabelTest, eachSessionStateShowsItsSymbolTiltAndSpokenTitle)
{
    struct Row {
        const char* name;
        std::optional<State> state; // none: not monitoring
        MenuBarLabel label;
    };
    const auto running = [](PostureState posture, double degrees, std::optional<SessionPauseReason> pause = {}) {
        return State{.isMonitoring = true,
            .pauseReason = pause,
            .postureState = posture,
            .currentPitchDelta = radiansFromDegrees(degrees),
            .headphonesConnected = true};
    };
    const Row rows[] = {
        {"not monitoring", std::nullopt,
            {QStringLiteral("figure.seated.side"), std::nullopt, QStringLiteral("Stelvane \u2014 not monitoring")}},
        {"good, head 3 degrees up", running(PostureState::good, -3.0),
            {QStringLiteral("checkmark.circle.fill"), std::nullopt, QStringLiteral("Stelvane \u2014 Good posture")}},
        {"suspected bad at 14.6 degrees down", running(PostureState::suspectedBad, 14.6),
            {QStringLiteral("arrow.down.circle"), QStringLiteral("15\u00B0"),
                QStringLiteral("Stelvane \u2014 Easing forward")}},
        {"bad at 100 degrees", running(PostureState::bad, 100.0),
            {QStringLiteral("figure.seated.side"), QStringLiteral("100\u00B0"),
                QStringLiteral("Stelvane \u2014 Looking down a while")}},
        {"paused with the head down", running(PostureState::bad, 20.0, SessionPauseReason::user),
            {QStringLiteral("pause.circle"), std::nullopt, QStringLiteral("Stelvane \u2014 Paused")}},
        {"a non-finite pitch", running(PostureState::good, std::numeric_limits<double>::quiet_NaN()),
            {QStringLiteral("checkmark.circle.fill"), std::nullopt, QStringLiteral("Stelvane \u2014 Good posture")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_session.set(row.state.value_or(State{.headphonesConnected = true}));
        test::runQueued();
        const MenuBarLabel label = MenuBarLabel::of(*m_model);
        EXPECT_EQ(label.symbol, row.label.symbol);
        EXPECT_EQ(label.tilt, row.label.tilt);
        EXPECT_EQ(label.spokenTitle, row.label.spokenTitle);
        EXPECT_TRUE(m_kit.symbols().contains(label.symbol));
    }
}

TEST_F(MenuBarLabelTest, theIconIsSquareAtEachTraySizeAndTheBadgeShowsOnlyWithATilt)
{
    const MenuBarLabel plain{QStringLiteral("arrow.down.circle"), std::nullopt, QString()};
    MenuBarLabel tilted = plain;
    tilted.tilt = QStringLiteral("15\u00B0");
    MenuBarLabel wide = plain;
    wide.tilt = QStringLiteral("100\u00B0");
    for (const int size : menuBarIconSizes) {
        SCOPED_TRACE(size);
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QImage without = renderMenuBarIcon(m_kit.symbols(), plain, size, scheme);
            const QImage with = renderMenuBarIcon(m_kit.symbols(), tilted, size, scheme);
            EXPECT_EQ(without.size(), QSize(size, size));
            EXPECT_EQ(with.size(), QSize(size, size));
            EXPECT_NE(with, without);
            EXPECT_NE(renderMenuBarIcon(m_kit.symbols(), wide, size, scheme), with);
            // The badge is opaque across its middle (ink, with the digits cut in the halo colour),
            // so it reads whatever the panel behind it; the plain icon leaves the corners clear.
            const int badgeMiddle = size - size / 5;
            for (const QImage& badged : {with, renderMenuBarIcon(m_kit.symbols(), wide, size, scheme)}) {
                for (int x = size / 8; x < size - size / 8; ++x) {
                    EXPECT_EQ(badged.pixelColor(x, badgeMiddle).alpha(), 255) << x;
                }
            }
            EXPECT_EQ(without.pixelColor(1, size - 2).alpha(), 0);
        }
    }
}

TEST_F(MenuBarLabelTest, aSteadyTiltRendersOnceAndOnlyAPictureOrTitleChangeReachesTheTray)
{
    monitor(PostureState::suspectedBad, 12.1, std::nullopt, 0.5);
    MenuBarLabelPresenter presenter(*m_model, m_kit.symbols(), m_appearance);
    EXPECT_EQ(presenter.renderCount(), 1);
    for (const int size : menuBarIconSizes) {
        EXPECT_EQ(presenter.icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            renderMenuBarIcon(m_kit.symbols(), presenter.label(), size, ColorScheme::light));
    }
    QSignalSpy icons(&presenter, &MenuBarLabelPresenter::iconChanged);
    QSignalSpy toolTips(&presenter, &MenuBarLabelPresenter::toolTipChanged);
    QSignalSpy modelChanges(m_model.get(), &ScreenModel::changed);

    // The score moves with every sample, so the model reports each one; the label does not.
    for (int sample = 0; sample < 1000; ++sample) {
        monitor(PostureState::suspectedBad, 11.6 + 0.08 * (sample % 10), std::nullopt, sample % 2 ? 0.6 : 0.4);
    }
    EXPECT_EQ(modelChanges.count(), 1000);
    EXPECT_EQ(presenter.renderCount(), 1);
    EXPECT_EQ(icons.count(), 0);
    EXPECT_EQ(toolTips.count(), 0);

    m_appearance.setChosenScheme(ColorScheme::dark);
    EXPECT_EQ(presenter.renderCount(), 2);
    EXPECT_EQ(icons.count(), 1);
    EXPECT_EQ(toolTips.count(), 0);

    monitor(PostureState::suspectedBad, 13.0, std::nullopt, 0.5);
    EXPECT_EQ(icons.count(), 2) << "a new number is a new picture";
    EXPECT_EQ(toolTips.count(), 0);
    monitor(PostureState::bad, 13.0, std::nullopt, 0.5);
    EXPECT_EQ(icons.count(), 3);
    EXPECT_EQ(toolTips.count(), 1);
    EXPECT_EQ(presenter.label().spokenTitle, QStringLiteral("Stelvane \u2014 Looking down a while"));
    m_session.set(State{.headphonesConnected = true});
    test::runQueued();
    EXPECT_EQ(toolTips.count(), 2);
    EXPECT_EQ(presenter.label().spokenTitle, QStringLiteral("Stelvane \u2014 not monitoring"));
}

TEST_F(MenuBarLabelTest, theToolbarButtonSpeaksTheTitleGrowsForTheTiltAndAsksForThePanel)
{
    MenuBarLabelButton button(*m_model, m_kit);
    const auto spoken = [&button] { return QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name); };
    EXPECT_EQ(spoken(), QStringLiteral("Stelvane \u2014 not monitoring"));
    const int narrow = button.sizeHint().width();

    monitor(PostureState::suspectedBad, 14.6);
    EXPECT_EQ(spoken(), QStringLiteral("Stelvane \u2014 Easing forward"));
    EXPECT_EQ(button.label().tilt, QStringLiteral("15\u00B0"));
    EXPECT_GT(button.sizeHint().width(), narrow);

    QSignalSpy requests(&button, &MenuBarLabelButton::panelRequested);
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 1);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(requests.count(), 2);
}

} // namespace
} // namespace stelvane
