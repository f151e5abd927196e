#include "app/foundation/MemoryDefaults.h"
#include "app/settings/SettingsView.h"
#include "app/ui_kit/MessageBoxDialogs.h"
#include "tests/settings/AccountSyncStage.h"
#include "tests/settings/SettingsStage.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/ui_kit/FakeDialogs.h"
#include "tests/update/UpdateStage.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QAbstractButton>
#include <QLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <optional>

namespace stelvane {

namespace {

using gallery::drawWidget;
using Pane = SettingsView::Pane;

// The information file of a bundle the About pane reads its version from.
const QByteArray aboutBundle = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                               "<key>CFBundleShortVersionString</key><string>1.0.0</string>\n"
                               "<key>CFBundleVersion</key><string>42</string>\n</dict>\n</plist>\n";

// One state of the settings window: the settings, the permission, the login item's answer,
// the tab shown and the section scrolled to the top of it.
struct SettingsState {
    QString name;
    Pane pane = Pane::general;
    // Runs on the settings after the scene has made its own change to them, so it has the last
    // word.
    std::function<void(AppSettings&)> settings = {};
    // Granted by default, so a picture that is not about the permission does not show a notice
    // about it.
    NotificationAuthorization authorization = NotificationAuthorization::authorized;
    // Makes turning the login switch on fail. Setting this or the next field also makes the paint
    // function turn the switch on, since the outcome appears only after an attempt.
    bool loginItemFails = false;
    // What the login item reports after the switch is turned on; none leaves it as it was.
    std::optional<LoginItemState> loginItemAfterSwitch = {};
    // The object scrolled into view; none leaves the pane at its top.
    QString scrollTo = {};
    // The account and the sync as this run has them.
    test::AccountSyncStage::Setup accounts = {};
    // Turned on through the model, as a user would do it, and not written into the stored
    // settings.
    bool syncEnabled = false;
    // Reaches the view as a callback it can ask, not as a fixed value.
    bool signInEntitled = false;
    bool signInFailed = false;
    // The button whose confirmation shows over the pane; none shows none.
    QString confirmationOf = {};
    // What the update checker has been through; nothing leaves it never having checked.
    std::function<void(test::UpdateStage&)> updates = {};
};

// The settings in memory; a base, so they exist before the stage that stores into them.
struct MemorySuite {
    MemoryDefaults defaults;
};

// The real settings model over settings in memory and the tests' stand-ins for the services.
struct SettingsScene : MemorySuite, test::SettingsStage {
    // The order of construction matters: the memory settings, then the stage on top of them, then
    // the accounts, which take both those settings and the stage's `history`.
    explicit SettingsScene(const SettingsState& state)
        : test::SettingsStage(defaults, Date{800'000'000.0})
        , accounts(defaults, *history, state.accounts)
    {
        // The flag is set first so that the state's callback can still replace it. The calibrated
        // state, for example, assigns a whole new AppSettings, and the flag then has whatever
        // value that one carries.
        configure([&state](AppSettings& settings) {
            settings.hasRequestedNotificationAuthorization = true;
            if (state.settings) {
                state.settings(settings);
            }
        });
        notifications.status = state.authorization;
        // These two lines only prepare the answer. Nothing is switched until the paint function
        // sets launch at login.
        loginItem.switchFails = state.loginItemFails;
        loginItem.stateAfterSwitch = state.loginItemAfterSwitch;
        // Comes before the sync switch and the failed sign-in, so that both act on an account
        // whose keychain work is done.
        accounts.keychain.settle();
        if (state.syncEnabled) {
            accounts.model->setSyncEnabled(true);
        }
        if (state.signInFailed) {
            // The failure is handed in as the result of an attempt, so the account arrives at its
            // message through its own handling.
            accounts.account->handleAuthorization(std::unexpected(AuthorizationFailure{}));
        }
    }

    test::AccountSyncStage accounts;
    test::UpdateStage updates;
};

// Opens the confirmation of `button` in the Data pane and draws the box the desktop would
// show, over the middle of the view as a window-modal box sits over its window.
void drawConfirmation(
    QPainter& painter, const GalleryScene& scene, SettingsView& view, test::FakeDialogs& dialogs, const QString& button)
{
    // The search covers the Data pane only, whichever pane is selected, so `confirmationOf` has to
    // name a button there.
    QWidget* pane = view.paneWidget(SettingsView::Pane::data);
    auto* trigger = pane ? pane->findChild<QAbstractButton*>(button) : nullptr;
    // Without the pane or the button the picture stays as already drawn, with no box on it.
    if (!trigger) {
        return;
    }
    // The view's own handler runs and puts its question to the fake dialogs, which keep it in
    // `open`, so no box appears on the desktop.
    trigger->click();
    if (dialogs.open.empty()) {
        return;
    }
    // The latest question is turned into a real message box by the code the application uses. It
    // has no parent, so the pointer alone owns it.
    const std::unique_ptr<QMessageBox> box(
        MessageBoxDialogs::makeConfirmationBox(nullptr, dialogs.open.back().confirmation));
    box->setAttribute(Qt::WA_DontShowOnScreen);
    box->setPalette(scene.palette);
    box->show();
    // The size is settled before the box is centred; a later change would leave it off the middle.
    box->adjustSize();
    const QRect area(QPoint(0, 0), SettingsView::contentSize);
    QRect placed(QPoint(0, 0), box->size());
    placed.moveCenter(area.center());
    // Painted from back to front: a 12 % veil over the whole view, the box's background, its
    // outline and at last its contents.
    painter.fillRect(area, Color::withOpacity(Color::primaryLabel.resolved(scene.scheme), 0.12));
    painter.fillRect(placed, scene.palette.color(QPalette::Window));
    painter.setPen(Color::separator.resolved(scene.scheme));
    // The outline drawn for a rectangle reaches one past its width and height. A box 300 wide at x
    // = 0 would get its right line at 300; one less puts it at 299, inside the box.
    painter.drawRect(placed.adjusted(0, 0, -1, -1));
    // Only the children are rendered, because the background has been filled in above.
    box->render(&painter, placed.topLeft(), QRegion(), QWidget::DrawChildren);
}

GalleryEntry settingsSheet(SettingsState state)
{
    return GalleryEntry{
        .component = QStringLiteral("settings"),
        .state = state.name,
        .size = SettingsView::contentSize,
        .paint =
            [state](QPainter& painter, const GalleryScene& scene) {
                // Created first and so destroyed last, as the view below works on its models.
                SettingsScene stage(state);
                // Runs after the scene has prepared the login item's answer, and before the view
                // exists, so the view opens with the outcome already in the model.
                if (state.loginItemFails || state.loginItemAfterSwitch) {
                    stage.model->setLaunchAtLogin(true);
                }
                // Must outlive the view and stay at hand after it is drawn, since drawConfirmation
                // reads the question from it.
                test::FakeDialogs dialogs;
                const bool entitled = state.signInEntitled;
                if (state.updates) {
                    // Runs before the view is given the checker, so a cleared endpoint or a stored
                    // date is already in place by then.
                    state.updates(stage.updates);
                }
                SettingsView view(*stage.model, *stage.accounts.model, stage.updates.checker(), scene.kit, dialogs,
                    {.hasTrayHost = true,
                        .signIn = {.isEntitled = [entitled] { return entitled; }},
                        .bundle = BundleInfo::parse(aboutBundle),
                        .selection = state.pane});
                view.setAttribute(Qt::WA_DontShowOnScreen);
                view.setPalette(scene.palette);
                view.show();
                if (!state.scrollTo.isEmpty()) {
                    // If the pane is no scroll area, or holds no object of that name, the picture
                    // simply shows the pane's top.
                    auto* form = qobject_cast<QScrollArea*>(view.paneWidget(state.pane));
                    const QWidget* target = form ? form->findChild<QWidget*>(state.scrollTo) : nullptr;
                    if (target) {
                        // Positions are valid only after the layout has run; without this the
                        // target's place could still be the one from before.
                        form->widget()->layout()->activate();
                        // The target's position within the scrolled content, less 8 for a little
                        // space above it: a section at 300 scrolls to 292. The scroll bar keeps
                        // the value in its range, so a section at 0 gives 0 instead of -8, and one
                        // near the end stops short of the top.
                        form->verticalScrollBar()->setValue(target->mapTo(form->widget(), QPoint(0, 0)).y() - 8);
                    }
                }
                drawWidget(painter, scene, view, QRect(QPoint(0, 0), SettingsView::contentSize));
                // The button is clicked only after the view is drawn, so the pane under the box
                // looks as it did before the click.
                if (!state.confirmationOf.isEmpty()) {
                    drawConfirmation(painter, scene, view, dialogs, state.confirmationOf);
                }
            },
    };
}

} // namespace

void addSettingsEntries(std::vector<GalleryEntry>& entries)
{
    using A = NotificationAuthorization;
    for (const AppearanceMode mode : allCases<AppearanceMode>()) {
        entries.push_back(settingsSheet({.name = QStringLiteral("general-theme-%1").arg(toRaw(mode)),
            .settings = [mode](AppSettings& s) { s.appearanceMode = mode; }}));
    }
    // This state and the next two cover the outcomes of turning the login switch on: it fails, it
    // waits for approval, or the login item is not found.
    entries.push_back(settingsSheet({.name = QStringLiteral("general-login-message"), .loginItemFails = true}));
    entries.push_back(settingsSheet(
        {.name = QStringLiteral("general-login-approval"), .loginItemAfterSwitch = LoginItemState::requiresApproval}));
    entries.push_back(settingsSheet(
        {.name = QStringLiteral("general-login-other-copy"), .loginItemAfterSwitch = LoginItemState::notFound}));
    // No settings callback here, so this pane shows the starting settings; the next state replaces
    // them as a whole with calibrated ones.
    entries.push_back(settingsSheet({.name = QStringLiteral("detection-uncalibrated"), .pane = Pane::detection}));
    entries.push_back(settingsSheet({.name = QStringLiteral("detection-calibrated"),
        .pane = Pane::detection,
        .settings = [](AppSettings& s) { s = test::calibratedSettings(); }}));
    for (const A status : {A::notDetermined, A::authorized, A::denied, A::unavailable}) {
        entries.push_back(settingsSheet({.name = QStringLiteral("alerts-%1").arg(toRaw(status)),
            .pane = Pane::alerts,
            .authorization = status,
            .scrollTo = QStringLiteral("notificationsSection")}));
    }
    entries.push_back(settingsSheet({.name = QStringLiteral("alerts-sound-off"),
        .pane = Pane::alerts,
        .settings = [](AppSettings& s) { s.soundEnabled = false; }}));
    // Shared by the next two states, which differ in the permission and in the section scrolled
    // to, so the same switches are seen once allowed and once blocked.
    const auto remindersAndBreaks = [](AppSettings& s) {
        s.remindersEnabled = true;
        s.streakReminderEnabled = true;
        s.breakRemindersEnabled = true;
    };
    entries.push_back(settingsSheet({.name = QStringLiteral("alerts-reminders-on"),
        .pane = Pane::alerts,
        .settings = remindersAndBreaks,
        .scrollTo = QStringLiteral("notificationsSection")}));
    entries.push_back(settingsSheet({.name = QStringLiteral("alerts-breaks-on-blocked"),
        .pane = Pane::alerts,
        .settings = remindersAndBreaks,
        .authorization = A::denied,
        .scrollTo = QStringLiteral("breaksSection")}));

    // The stored form of a signed-in account. Only the states that need one pass it on; the other
    // Data states start without a stored profile.
    const QByteArray profile = R"({"userID":"001234.abcd","displayName":"Robin Alder"})";
    entries.push_back(settingsSheet({.name = QStringLiteral("data-unavailable"), .pane = Pane::data}));
    entries.push_back(settingsSheet(
        {.name = QStringLiteral("data-signed-in"), .pane = Pane::data, .accounts = {.storedProfile = profile}}));
    // Sync is available and then turned on, while a sign-in has failed, so this one picture holds
    // both the sync's and the sign-in's messages.
    entries.push_back(settingsSheet({.name = QStringLiteral("data-relaunch"),
        .pane = Pane::data,
        .accounts = {.facts = {.isSyncAvailable = true}},
        .syncEnabled = true,
        .signInEntitled = true,
        .signInFailed = true}));
    // Uses the stored profile because deleting an account needs one to be signed in; the reset
    // below does without.
    entries.push_back(settingsSheet({.name = QStringLiteral("data-confirm-delete-account"),
        .pane = Pane::data,
        .accounts = {.storedProfile = profile},
        .confirmationOf = QStringLiteral("deleteAccount")}));
    entries.push_back(settingsSheet({.name = QStringLiteral("data-confirm-reset"),
        .pane = Pane::data,
        .confirmationOf = QStringLiteral("resetData")}));

    using Stage = test::UpdateStage;
    entries.push_back(settingsSheet({.name = QStringLiteral("about-never-checked"), .pane = Pane::about}));
    entries.push_back(settingsSheet({.name = QStringLiteral("about-no-update-host"),
        .pane = Pane::about,
        .updates = [](Stage& stage) { stage.endpoint = {}; }}));
    entries.push_back(
        settingsSheet({.name = QStringLiteral("about-last-checked"), .pane = Pane::about, .updates = [](Stage& stage) {
                           // The date is 10,000 seconds before the one SettingsScene gives its
                           // stage, which is 2 hours, 46 minutes and 40 seconds.
                           stage.defaults.setDate(UpdateChecker::lastCheckedKey, Date{799'990'000.0});
                       }}));
    entries.push_back(
        settingsSheet({.name = QStringLiteral("about-message"), .pane = Pane::about, .updates = [](Stage& stage) {
                           stage.failToReach();
                       }}));
    entries.push_back(
        settingsSheet({.name = QStringLiteral("about-checking"), .pane = Pane::about, .updates = [](Stage& stage) {
                           // The check is started and given no reply here, so the view is built
                           // while it is still under way.
                           stage.checker().check(true);
                       }}));
    entries.push_back(settingsSheet(
        {.name = QStringLiteral("about-banner"), .pane = Pane::about, .updates = [](Stage& stage) {
             // The blank line in the notes splits them into two paragraphs, so the banner is seen
             // with more than a single line of text.
             stage.offer({.notes
                 = QStringLiteral("Gentler cues for long sessions.\n\nThe History screen opens faster, and backups "
                                  "keep the breaks you took.")});
         }}));
}

} // namespace stelvane
