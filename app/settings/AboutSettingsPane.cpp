/*
 * Builds a settings column once, in the constructor, and from then on changes just texts,
 * visibility and enabled states in one refresh pass. Signals of the update checker lead into that
 * pass. Control runs the other way when the user acts: the switches write settings through the
 * base form, and the button asks the checker for a check whose outcome comes back as a signal. The
 * texts come from static functions that take their inputs as arguments, so they can be worked out
 * without a pane. Whether the build checks for updates is read once, at construction.
 */
#include "app/settings/AboutSettingsPane.h"

#include "app/foundation/LocaleFormat.h"
#include "app/settings/SettingsViewModel.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/update/UpdateBanner.h"
#include "app/update/UpdateChecker.h"
#include "shared/TypeRamp.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int paneMargin = 24;
constexpr int stackSpacing = 14;
constexpr int titleSpacing = 4;
constexpr int toggleSpacing = 8;
constexpr int symbolSize = 48;

// A column of the pane's content width at most, centred in the width it is given.
QWidget* centred(QWidget* content)
{
    // The limit goes on the content, not on the row, so the row can still fill the column. In a
    // row 600 wide the content stops at 380 and the two outer stretches share the other 220, 110
    // on either side.
    content->setMaximumWidth(AboutSettingsPane::contentWidth);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addStretch(1);
    // Far more stretch than the margins, so it takes all it may before they take the rest.
    constexpr int contentStretch = 1000;
    line->addWidget(content, contentStretch);
    line->addStretch(1);
    return row;
}

// The layout installs itself on `owner`, which must not have one yet. Its margins are cleared
// because nested stacks would otherwise add the style's default inset at every level.
QVBoxLayout* stack(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The note is returned without a parent; it gets an owner when the caller adds it to a layout.
FormNote* centredNote(const QString& text, TextStyle style)
{
    auto* note = new FormNote(text);
    note->setFont(TypeRamp::font(style));
    note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return note;
}

} // namespace

QString AboutSettingsPane::versionText(const std::optional<BundleInfo>& info)
{
    // The two values fall back separately: version 1.2 without a build gives "Version 1.2 (—)",
    // and no dictionary at all gives a dash in both places.
    const QString missing = QStringLiteral("\u2014");
    const QString shortVersion = info ? info->shortVersion().value_or(missing) : missing;
    const QString build = info ? info->buildVersion().value_or(missing) : missing;
    // The two-argument arg() fills both places in one pass, so a "%2" inside the version text
    // would not be taken for a placeholder.
    return QStringLiteral("Version %1 (%2)").arg(shortVersion, build);
}

std::optional<QString> AboutSettingsPane::updateStatusText(
    const std::optional<QString>& message, const std::optional<Date>& lastChecked, const Calendar& calendar)
{
    // The message wins even when a date is known, so the two are not shown together.
    if (message) {
        return message;
    }
    if (lastChecked) {
        // Locale and time zone come from the same calendar, so the text follows that calendar and
        // not the process defaults.
        return QStringLiteral("Last checked ")
            + LocaleFormat(calendar.locale()).date(*lastChecked, u"yMMMdjmm", calendar.timeZone());
    }
    return std::nullopt;
}

QString AboutSettingsPane::explanation(const QString& host)
{
    return QStringLiteral("Once a day Stelvane downloads one small file from %1 to see the latest version. The "
                          "request carries nothing about you or your computer, and it waits while a session is "
                          "running.")
        .arg(host);
}

QString AboutSettingsPane::noUpdatesText()
{
    return QStringLiteral("This build of Stelvane doesn\u2019t check for updates.");
}

// The `updates` reference serves while the pane is built; later calls go through m_updates, a
// QPointer that turns null when the checker is destroyed. The widgets held in members must exist
// before the closing refresh(), which uses them unchecked.
AboutSettingsPane::AboutSettingsPane(SettingsViewModel& model, UpdateChecker& updates, const KitEnvironment& kit,
    std::optional<BundleInfo> info, QWidget* parent)
    : SettingsForm(model, parent)
    , m_updates(&updates)
    , m_checksForUpdates(updates.checksForUpdates())
{
    setObjectName(QStringLiteral("aboutPane"));
    setColumnSpacing(paneMargin, stackSpacing);

    auto* symbol = new SymbolLabel(kit, QStringLiteral("figure.seated.side"), Color::accentTeal, symbolSize);
    symbol->setObjectName(QStringLiteral("aboutSymbol"));
    auto* symbolRow = new QWidget;
    stack(symbolRow, 0)->addWidget(symbol, 0, Qt::AlignHCenter);
    addToColumn(symbolRow);

    auto* name = new QLabel(QStringLiteral("Stelvane for Linux"));
    name->setObjectName(QStringLiteral("aboutTitle"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(TypeRamp::font(TextStyle::title3, FontWeight::semibold));
    auto* version = centredNote(versionText(info), TextStyle::callout);
    version->setObjectName(QStringLiteral("versionText"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* titles = new QWidget;
    QVBoxLayout* titleStack = stack(titles, titleSpacing);
    titleStack->addWidget(name, 0, Qt::AlignHCenter);
    titleStack->addWidget(version, 0, Qt::AlignHCenter);
    addToColumn(titles);

    auto* description = centredNote(QStringLiteral("A gentle desk-wellness coach that reads head motion from a "
                                                   "head tracker or a recording. Privacy-first: no analytics, no "
                                                   "microphone or camera \u2014 ever."),
        TextStyle::footnote);
    description->setObjectName(QStringLiteral("aboutDescription"));
    addToColumn(centred(description));

    // The banner shows itself while an update waits; the button and the status line stand in
    // for it otherwise.
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("updatesSection"));
    QVBoxLayout* sectionStack = stack(section, stackSpacing);
    m_banner = new UpdateBanner(kit, updates);
    sectionStack->addWidget(m_banner);
    m_check = new QPushButton(QStringLiteral("Check for Updates"));
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    // In a dialog an auto-default button can be pressed by Enter from another field; this keeps
    // Enter from starting a check by accident.
    m_check->setAutoDefault(false);
    sectionStack->addWidget(m_check, 0, Qt::AlignHCenter);
    // Empty for now: refresh() sets the text and hides the line when there is nothing to say.
    m_status = centredNote({}, TextStyle::caption);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    sectionStack->addWidget(m_status);
    addToColumn(centred(section));

    auto* toggles = new QWidget;
    toggles->setObjectName(QStringLiteral("updateToggles"));
    QVBoxLayout* toggleStack = stack(toggles, toggleSpacing);
    m_autoCheck = new QCheckBox(QStringLiteral("Check for updates automatically"));
    m_autoCheck->setObjectName(QStringLiteral("autoCheckUpdates"));
    m_autoInstall = new QCheckBox(QStringLiteral("Install updates automatically"));
    m_autoInstall->setObjectName(QStringLiteral("autoInstallUpdates"));
    auto* note = new FormNote(explanation(updates.endpoint().host));
    note->setObjectName(QStringLiteral("updateExplanation"));
    note->setFont(TypeRamp::font(TextStyle::caption));
    toggleStack->addWidget(m_autoCheck);
    toggleStack->addWidget(m_autoInstall);
    toggleStack->addWidget(note);
    QWidget* toggleRow = centred(toggles);
    // Hiding the outer row takes both switches and their note along and leaves no empty row
    // behind. Once is enough, because m_checksForUpdates is const.
    toggleRow->setHidden(!m_checksForUpdates);
    addToColumn(toggleRow);

    using Setting = SettingsViewModel::Plain;
    onToggle(m_autoCheck, Setting::autoCheckUpdates);
    onToggle(m_autoInstall, Setting::autoInstallUpdates);
    connect(m_check, &QPushButton::clicked, this, &AboutSettingsPane::checkForUpdates);
    // The braced list deduces a single pointer type, so the signals in it must share one
    // signature; a signal with other parameters needs its own connect().
    for (const auto signal : {&UpdateChecker::availableChanged, &UpdateChecker::installedVersionChanged,
             &UpdateChecker::phaseChanged, &UpdateChecker::messageChanged, &UpdateChecker::lastCheckedChanged}) {
        connect(&updates, signal, this, &AboutSettingsPane::refresh);
    }
    // The signals report changes from here on, so the first values have to be fetched by hand.
    refresh();
}

// Does nothing once the checker is gone. No result is returned: progress and outcome arrive
// through the checker's signals, which run refresh().
void AboutSettingsPane::checkForUpdates()
{
    if (m_updates) {
        m_updates->check(true);
    }
}

// Without a model the pass stops and the widgets keep their last state. Without a checker it goes
// on, with nothing waiting and the phase taken as idle.
void AboutSettingsPane::refresh()
{
    const SettingsViewModel* model = liveModel();
    if (!model) {
        return;
    }
    const AppSettings& settings = model->settings();
    m_autoCheck->setChecked(settings.autoCheckUpdates);
    m_autoInstall->setChecked(settings.autoInstallUpdates);
    // It keeps its stored value while it cannot take effect.
    m_autoInstall->setEnabled(settings.autoCheckUpdates);

    const UpdateChecker* updates = m_updates;
    // An installed version counts as well as an available one, so the button and the status line
    // stay away after an update has gone in.
    const bool waiting = updates && (updates->available() || updates->installedVersion());
    const UpdateChecker::Phase phase = updates ? updates->phase() : UpdateChecker::Phase::idle;
    m_check->setText(phase == UpdateChecker::Phase::checking ? QStringLiteral("Checking\u2026")
                                                             : QStringLiteral("Check for Updates"));
    // Enabled in the idle phase alone, so a second check cannot be started from here while the
    // checker is busy. The pointer is tested too, because a missing checker also reads as idle.
    m_check->setEnabled(updates && phase == UpdateChecker::Phase::idle);
    m_check->setHidden(waiting || !m_checksForUpdates);
    std::optional<QString> status;
    // The build's own line comes first, so a message or date held by the checker cannot replace
    // it. If checks exist but the checker is gone, `status` stays empty and the line is hidden.
    if (!m_checksForUpdates) {
        status = noUpdatesText();
    } else if (updates) {
        status = updateStatusText(updates->message(), updates->lastChecked(), model->calendar());
    }
    m_status->setText(status.value_or(QString()));
    m_status->setHidden(waiting || !status);
}

} // namespace stelvane
