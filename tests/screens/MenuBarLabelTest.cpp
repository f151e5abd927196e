/*
 * Checks the app's icon in the tray and on the toolbar, from the label made of symbol, tilt and
 * spoken title to the drawn pixels and the signals sent to the tray. A test sets a state on the
 * fake session, runs the queued work so the model catches up, and then reads the label, the
 * presenter or the button. Pictures are compared with a second rendering or sampled at places
 * taken from the icon's layout. The presenter draws for the scheme of the desktop or its panel,
 * never for the appearance chosen in the app.
 */
#include "app/screens/monitoring/MenuBarLabel.h"
#include "app/foundation/Angles.h"
#include "app/screens/monitoring/MenuBarLabelButton.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/AppearanceProvider.h"
#include "shared/Contrast.h"
#include "tests/screen_models/StatusModelFixture.h"
#include "tests/support/FakeDesktopScheme.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace stelvane {
namespace {

using State = test::FakeSessionStatus::State;

// Only the window colour matters here: its lightness decides the scheme when the desktop states no
// preference.
QPalette paletteWithWindow(const QColor& window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

// A run of rows or columns, [first, last]; empty while first is -1.
struct Span {
    // Both ends are inclusive, so a span of one row has first equal to last and a length of 1. The
    // -1 keeps an empty span apart from one at row 0.
    int first = -1;
    int last = -1;
    int length() const { return first < 0 ? 0 : last - first + 1; }
};
struct DifferingPixels {
    Span rows;
    Span columns;
};
// The rows and columns where `image` differs from `reference` by more than half of the step
// from black to white in some channel: what the one drew that the other did not.
DifferingPixels differingPixels(const QImage& image, const QImage& reference)
{
    DifferingPixels found;
    // The first hit sets `first` outright, because min() with -1 would keep it at -1. `last` needs
    // no such case, since any position is greater than -1.
    const auto widen = [](Span& span, int at) {
        span.first = span.first < 0 ? at : std::min(span.first, at);
        span.last = std::max(span.last, at);
    };
    // The bounds come from `image` alone, so `reference` must be at least as large.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = reference.pixelColor(x, y);
            // Alpha counts as a channel too, so a pixel that is clear in one picture and opaque in
            // the other differs even if the colours match.
            const int step = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
            // 127 is half of 255, rounded down. Faint edges from smoothing stay below it and do
            // not widen the span.
            if (step > 127) {
                widen(found.rows, y);
                widen(found.columns, x);
            }
        }
    }
    return found;
}

// How well an icon reads on a panel: of its opaque pixels (those a host's scaling does not wash
// out), the share whose colour over the panel stands at 3:1 or more against it.
double legibleShare(const QImage& icon, const QColor& panel)
{
    int opaque = 0;
    int legible = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            if (pixel.alphaF() < 0.9F) {
                continue;
            }
            ++opaque;
            // A counted pixel can still be up to a tenth transparent, so it is laid over the panel
            // first and the contrast is taken from what the eye would get.
            if (Contrast::ratio(Contrast::composited(pixel, panel), panel) >= 3.0) {
                ++legible;
            }
        }
    }
    // An icon without opaque pixels counts as 0, which fails a minimum, instead of dividing by
    // zero.
    return opaque == 0 ? 0.0 : static_cast<double>(legible) / opaque;
}

// Gives each test a calibrated model without a running session, on a desktop that prefers light.
class MenuBarLabelTest : public test::StatusModelFixture {
protected:
    void SetUp() override
    {
        calibrate();
        m_model = makeMenuBar();
        m_desktop.set(ColorScheme::light);
    }
    // A running session with the head `degrees` down (negative: up).
    void monitor(PostureState state, double degrees, std::optional<SessionPauseReason> pause = std::nullopt,
        std::optional<double> goodShare = std::nullopt)
    {
        // Tests speak in degrees, while the session reports its pitch in radians.
        m_session.set(State{.isMonitoring = true,
            .pauseReason = pause,
            .postureState = state,
            .currentPitchDelta = radiansFromDegrees(degrees),
            .headphonesConnected = true,
            .goodPostureRatio = goodShare});
        // The model's update is queued, so without this a test would still read the state before.
        test::runQueued();
    }

    KitEnvironment m_kit;
    test::FakeDesktop m_desktop;
    // Declared after the desktop, because it is built with that object's address and must be
    // destroyed before it.
    AppearanceProvider m_appearance{&m_desktop, QPalette()};
    std::unique_ptr<MenuBarViewModel> m_model;
};

TEST_F(MenuBarLabelTest, eachSessionStateShowsItsSymbolTiltAndSpokenTitle)
{
    struct Row {
        const char* name;
        std::optional<State> state; // none: not monitoring
        MenuBarLabel label;
    };
    // Builds the same kind of state as monitor() but only returns it, so the table can hold it
    // until its turn.
    const auto running = [](PostureState posture, double degrees, std::optional<SessionPauseReason> pause = {}) {
        return State{.isMonitoring = true,
            .pauseReason = pause,
            .postureState = posture,
            .currentPitchDelta = radiansFromDegrees(degrees),
            .headphonesConnected = true};
    };
    // The tilt is rounded to whole degrees, so 14.6 reads 15, and it appears only while leaning
    // down: a head held up, a pause or a pitch that is not a number leaves it out. The pause also
    // overrides the posture, so the bad state at 20 degrees shows the pause symbol and "Paused".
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
        // A row without a state still has its headphones connected, so the label says "not
        // monitoring" for want of a session alone.
        m_session.set(row.state.value_or(State{.headphonesConnected = true}));
        test::runQueued();
        const MenuBarLabel label = MenuBarLabel::of(*m_model);
        EXPECT_EQ(label.symbol, row.label.symbol);
        EXPECT_EQ(label.tilt, row.label.tilt);
        EXPECT_EQ(label.spokenTitle, row.label.spokenTitle);
        // The label carries just a symbol name, so the name has to exist in the kit's set to be
        // drawn.
        EXPECT_TRUE(m_kit.symbols().contains(label.symbol));
    }
}

TEST_F(MenuBarLabelTest, theIconIsSquareAtEachTraySizeAndTheBadgeShowsOnlyWithATilt)
{
    // The three labels share one symbol and differ only in the tilt, so any difference between
    // their pictures comes from the badge.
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
            // One pixel in from the bottom left corner, where a badge would reach.
            EXPECT_EQ(without.pixelColor(1, size - 2).alpha(), 0);
        }
    }
}

TEST_F(MenuBarLabelTest, aSteadyTiltRendersOnceAndOnlyAPictureOrTitleChangeReachesTheTray)
{
    // The tilt of 12.1 degrees reads as 12, the number the samples below have to keep.
    monitor(PostureState::suspectedBad, 12.1, std::nullopt, 0.5);
    MenuBarLabelPresenter presenter(*m_model, m_kit.symbols(), m_appearance, {});
    // The constructor draws the first picture itself, before any signal.
    EXPECT_EQ(presenter.renderCount(), 1);
    for (const int size : menuBarIconSizes) {
        // Images in different formats compare as unequal whatever their pixels, so the pixmap's
        // image is brought to one format first.
        EXPECT_EQ(presenter.icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            renderMenuBarIcon(m_kit.symbols(), presenter.label(), size, ColorScheme::light));
    }
    // The spies start after the first picture, so their counts hold later changes only.
    QSignalSpy icons(&presenter, &MenuBarLabelPresenter::iconChanged);
    QSignalSpy toolTips(&presenter, &MenuBarLabelPresenter::toolTipChanged);
    QSignalSpy modelChanges(m_model.get(), &ScreenModel::changed);

    // The score moves with every sample, so the model reports each one; the label does not.
    for (int sample = 0; sample < 1000; ++sample) {
        // The tilt moves between 11.6 and 12.32 degrees, which all round to 12, while the good
        // share flips between 0.4 and 0.6 so that each sample differs from the one before.
        monitor(PostureState::suspectedBad, 11.6 + 0.08 * (sample % 10), std::nullopt, sample % 2 ? 0.6 : 0.4);
    }
    EXPECT_EQ(modelChanges.count(), 1000);
    EXPECT_EQ(presenter.renderCount(), 1);
    EXPECT_EQ(icons.count(), 0);
    EXPECT_EQ(toolTips.count(), 0);

    // The app's own appearance is not the panel's; the desktop's scheme is.
    m_appearance.setChosenScheme(ColorScheme::dark);
    EXPECT_EQ(presenter.renderCount(), 1);
    EXPECT_EQ(icons.count(), 0);
    // A new scheme changes the colours but not the title, so the icon is sent again and the
    // tooltip is not.
    m_desktop.set(ColorScheme::dark);
    EXPECT_EQ(presenter.renderCount(), 2);
    EXPECT_EQ(icons.count(), 1);
    EXPECT_EQ(toolTips.count(), 0);
    m_appearance.setChosenScheme(ColorScheme::light);
    EXPECT_EQ(presenter.renderCount(), 2);

    monitor(PostureState::suspectedBad, 13.0, std::nullopt, 0.5);
    EXPECT_EQ(icons.count(), 2) << "a new number is a new picture";
    EXPECT_EQ(toolTips.count(), 0);
    // The number stays at 13, but the worse posture brings another symbol and another title, so
    // this time both signals fire.
    monitor(PostureState::bad, 13.0, std::nullopt, 0.5);
    EXPECT_EQ(icons.count(), 3);
    EXPECT_EQ(toolTips.count(), 1);
    EXPECT_EQ(presenter.label().spokenTitle, QStringLiteral("Stelvane \u2014 Looking down a while"));
    // Ending the session takes away the tilt and changes the title once more.
    m_session.set(State{.headphonesConnected = true});
    test::runQueued();
    EXPECT_EQ(toolTips.count(), 2);
    EXPECT_EQ(presenter.label().spokenTitle, QStringLiteral("Stelvane \u2014 not monitoring"));
}

TEST_F(MenuBarLabelTest, theBadgesDegreesAreNineOfTwentyTwoPixelsTallAndStayInsideTheBadge)
{
    for (const int size : menuBarIconSizes) {
        SCOPED_TRACE(size);
        // The second argument asks for the layout with a badge, to match the labels drawn below.
        const MenuBarIconLayout layout = menuBarIconLayout(size, true);
        for (const char16_t* tilt : {u"6\u00B0", u"15\u00B0", u"100\u00B0"}) {
            SCOPED_TRACE(QString::fromUtf16(tilt).toStdString());
            // The same badge with no text, so what differs is exactly the degrees as drawn.
            MenuBarLabel label{QStringLiteral("arrow.down.circle"), QString::fromUtf16(tilt), QString()};
            const QImage drawn = renderMenuBarIcon(m_kit.symbols(), label, size, ColorScheme::light);
            // A tilt that is present but empty keeps the badge and drops its text. Setting
            // std::nullopt would remove the badge too, and the comparison would measure all of it.
            label.tilt = QString();
            const DifferingPixels degrees
                = differingPixels(drawn, renderMenuBarIcon(m_kit.symbols(), label, size, ColorScheme::light));
            // The height scales with the icon and rounds down: 9 rows at 22 pixels, 18 at 44. If
            // no digits were drawn the length would be 0 and fail here.
            EXPECT_GE(degrees.rows.length(), 9 * size / 22);
            // Inside the badge's outline on every side, the widest readout included.
            const int outline = static_cast<int>(layout.halo);
            EXPECT_GE(degrees.rows.first, static_cast<int>(layout.badge.top()) + outline);
            // `last` is the final row drawn, not the one after it, so it has to stay strictly
            // below where the outline begins.
            EXPECT_LT(degrees.rows.last, size - outline);
            EXPECT_GE(degrees.columns.first, outline);
            EXPECT_LT(degrees.columns.last, size - outline);
        }
    }
}

TEST_F(MenuBarLabelTest, theIconIsDrawnForTheDesktopsSchemeWhateverTheAppsAppearance)
{
    struct Colors {
        QColor ink;
        QColor halo;
    };
    // The ink and the outline swap roles between the schemes: dark ink with a light halo for a
    // light desktop, light ink with a dark halo for a dark one.
    const Colors light{QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF)};
    const Colors dark{QColor(0xF0, 0xF0, 0xF0), QColor(0x1C, 0x1C, 0x1E)};
    struct Desktop {
        const char* name;
        std::optional<ColorScheme> preference;
        QPalette palette;
        ColorScheme drawnFor;
    };
    // A stated preference wins over the palette; without one the palette's lightness speaks
    // for the desktop.
    const Desktop desktops[] = {
        {"light desktop", ColorScheme::light, paletteWithWindow(QColor(0x2A, 0x2A, 0x2A)), ColorScheme::light},
        {"dark desktop", ColorScheme::dark, paletteWithWindow(QColor(0xEF, 0xEF, 0xEF)), ColorScheme::dark},
        {"no preference, light palette", std::nullopt, paletteWithWindow(QColor(0xEF, 0xEF, 0xEF)), ColorScheme::light},
        {"no preference, dark palette", std::nullopt, paletteWithWindow(QColor(0x2A, 0x2A, 0x2A)), ColorScheme::dark},
    };
    // The app's own choice takes all three values on each desktop, and the expected colours never
    // depend on it.
    const std::pair<const char*, std::optional<ColorScheme>> appearances[]
        = {{"app light", ColorScheme::light}, {"app dark", ColorScheme::dark}, {"app system", std::nullopt}};
    // Recovering shows a filled symbol over the badge, so the symbol has pixels of pure ink.
    monitor(PostureState::recovering, 6.0);
    const int size = menuBarIconSizes[0];
    const MenuBarIconLayout layout = menuBarIconLayout(size, true);
    for (const Desktop& desktop : desktops) {
        for (const auto& [appName, chosen] : appearances) {
            SCOPED_TRACE(std::string(desktop.name) + ", " + appName);
            // Each combination gets a desktop of its own with the preference in place before the
            // provider reads it, so nothing carries over from the last one.
            test::FakeDesktop source;
            source.scheme = desktop.preference;
            AppearanceProvider appearance(&source, desktop.palette);
            appearance.setChosenScheme(chosen);
            const MenuBarLabelPresenter presenter(*m_model, m_kit.symbols(), appearance, {});
            // Without a tilt there is no badge, and the badge pixels sampled below would mean
            // nothing.
            ASSERT_TRUE(presenter.label().tilt.has_value());
            EXPECT_EQ(presenter.scheme(), desktop.drawnFor);

            const Colors& expected = desktop.drawnFor == ColorScheme::dark ? dark : light;
            const QImage icon = presenter.icon().pixmap(size, size).toImage();
            // Rounding the symbol's rectangle outwards can take it past the picture, so it is cut
            // to the image before its pixels are read.
            const QRect symbol = layout.symbol.toAlignedRect() & icon.rect();
            bool inkInSymbol = false;
            for (int y = symbol.top(); y <= symbol.bottom() && !inkInSymbol; ++y) {
                for (int x = symbol.left(); x <= symbol.right() && !inkInSymbol; ++x) {
                    // An exact match needs a fully opaque pixel, since alpha is part of the
                    // comparison. One is enough, and both loops stop there.
                    inkInSymbol = icon.pixelColor(x, y) == expected.ink;
                }
            }
            EXPECT_TRUE(inkInSymbol);
            const int badgeMiddle = static_cast<int>(layout.badge.center().y());
            // The outline's top edge, the badge's fill just inside its left edge, and the
            // degrees cut in the halo colour.
            EXPECT_EQ(icon.pixelColor(size / 2, static_cast<int>(layout.badge.top())), expected.halo);
            EXPECT_EQ(icon.pixelColor(static_cast<int>(layout.halo), badgeMiddle), expected.ink);
            bool haloInDegrees = false;
            // Where the strokes of the digits fall depends on the font, so the whole width of the
            // text is searched along the middle row instead of testing one fixed pixel.
            for (int x = static_cast<int>(layout.degrees.left()); x < layout.degrees.right(); ++x) {
                haloInDegrees = haloInDegrees || icon.pixelColor(x, badgeMiddle) == expected.halo;
            }
            EXPECT_TRUE(haloInDegrees);
        }
    }
}

TEST_F(MenuBarLabelTest, theIconReadsOnAnyPanelWhateverTheDesktopAndItsScheme)
{
    struct Desktop {
        const char* name;
        QStringList names; // XDG_CURRENT_DESKTOP split at colons
        bool darkBar; // the panel is dark whatever the scheme
    };
    // GNOME counts wherever it stands in the list, so "ubuntu:GNOME" is treated like plain
    // "GNOME": the icon is drawn for a dark panel even when the desktop prefers light.
    const Desktop desktops[] = {
        {"GNOME", {QStringLiteral("GNOME")}, true},
        {"ubuntu:GNOME", {QStringLiteral("ubuntu"), QStringLiteral("GNOME")}, true},
        {"KDE", {QStringLiteral("KDE")}, false},
        {"XFCE", {QStringLiteral("XFCE")}, false},
        {"none", {}, false},
    };
    // From black to white. The presenter is never told which one it sits on, so the same picture
    // has to read on all four.
    const QColor panels[]
        = {QColor(0x00, 0x00, 0x00), QColor(0x1E, 0x1E, 0x1E), QColor(0xF0, 0xF0, 0xF0), QColor(0xFF, 0xFF, 0xFF)};
    const State running{.isMonitoring = true, .currentPitchDelta = 0.0, .headphonesConnected = true};
    State good = running;
    good.postureState = PostureState::good;
    State leaning = running;
    leaning.postureState = PostureState::suspectedBad;
    leaning.currentPitchDelta = radiansFromDegrees(15.0);
    // A copy of the leaning state, so the head is still 15 degrees down and only the pause
    // differs.
    State paused = leaning;
    paused.pauseReason = SessionPauseReason::user;
    const std::pair<const char*, State> states[] = {{"not monitoring", State{.headphonesConnected = true}},
        {"good", good}, {"leaning with a tilt", leaning}, {"paused", paused}};
    const int size = menuBarIconSizes[0];
    for (const Desktop& desktop : desktops) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // The scheme is set before the presenter is made, so its first picture is already
            // drawn for it.
            m_desktop.set(scheme);
            const MenuBarLabelPresenter presenter(*m_model, m_kit.symbols(), m_appearance, desktop.names);
            EXPECT_EQ(presenter.scheme(), desktop.darkBar ? ColorScheme::dark : scheme) << desktop.name;
            // One presenter lives through all four states, so these pictures also depend on it
            // following the model's changes.
            for (const auto& [stateName, state] : states) {
                m_session.set(state);
                test::runQueued();
                const QImage icon = presenter.icon().pixmap(size, size).toImage();
                for (const QColor& panel : panels) {
                    SCOPED_TRACE(std::string(desktop.name) + (scheme == ColorScheme::dark ? ", dark, " : ", light, ")
                        + stateName + ", panel " + panel.name().toStdString());
                    // A quarter of it reading traces the shape; a faint ring only hints at it.
                    EXPECT_GE(legibleShare(icon, panel), 0.25);
                }
            }
        }
    }
}

TEST_F(MenuBarLabelTest, theToolbarButtonSpeaksTheTitleGrowsForTheTiltAndAsksForThePanel)
{
    MenuBarLabelButton button(*m_model, m_kit);
    // The interface is looked up on each call, so the name is the one the button gives at that
    // moment.
    const auto spoken = [&button] { return QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name); };
    EXPECT_EQ(spoken(), QStringLiteral("Stelvane \u2014 not monitoring"));
    // Taken while nothing is monitored, so this is the width without a tilt.
    const int narrow = button.sizeHint().width();

    monitor(PostureState::suspectedBad, 14.6);
    EXPECT_EQ(spoken(), QStringLiteral("Stelvane \u2014 Easing forward"));
    EXPECT_EQ(button.label().tilt, QStringLiteral("15\u00B0"));
    EXPECT_GT(button.sizeHint().width(), narrow);

    QSignalSpy requests(&button, &MenuBarLabelButton::panelRequested);
    // The button takes its new preferred size before it is shown, and the click then lands in its
    // middle.
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 1);
    // Space works the button like a click, so the panel can be asked for without a mouse.
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(requests.count(), 2);
}

} // namespace
} // namespace stelvane
