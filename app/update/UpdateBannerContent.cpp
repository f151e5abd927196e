/*
 * Turns one snapshot of the checker into the card the banner shows. UpdateBannerState::of reads
 * the checker into a plain value, and updateBannerContent picks a card from that value alone,
 * handing over to availableCard or installedCard. Nothing here keeps state or acts: the content
 * only names an action, and carrying it out is left to whoever shows the card.
 */
#include "app/update/UpdateBannerContent.h"

namespace stelvane {

UpdateBannerState UpdateBannerState::of(const UpdateChecker& checker)
{
    // available() returns an optional that may be empty, so the && must stay in front of the
    // dereference.
    return {
        .available = checker.available(),
        .installable = checker.available() && checker.isInstallable(*checker.available()),
        .installedVersion = checker.installedVersion(),
        .phase = checker.phase(),
        .message = checker.message(),
        .statusText = checker.statusText(),
        .sessionActive = checker.sessionActive(),
    };
}

namespace {

UpdateBannerContent availableCard(const UpdateBannerState& state, const UpdateManifest& manifest)
{
    const bool installable = state.installable;
    UpdateBannerContent content{
        .card = UpdateBannerContent::Card::available,
        .title = QStringLiteral("Stelvane %1 is available").arg(manifest.version),
        .subtitle = UpdateManifest::notesSummary(manifest),
    };
    // Every phase but idle takes the button away, a plain check included. actionTitle then stays
    // empty, and "Working" stands in only when a state carries a phase without a status text.
    if (state.phase != UpdateChecker::Phase::idle) {
        content.action = UpdateBannerAction::busy;
        content.actionAccessibility = {.name = state.statusText.value_or(QStringLiteral("Working"))};
    } else if (installable) {
        content.action = UpdateBannerAction::downloadAndInstall;
        content.actionTitle = QStringLiteral("Download & Install");
        content.actionAccessibility = {.name = content.actionTitle};
    } else {
        content.action = UpdateBannerAction::getTheUpdate;
        content.actionTitle = QStringLiteral("Get the Update");
        content.actionAccessibility
            = {.name = content.actionTitle, .hint = QStringLiteral("Opens the Stelvane download page")};
    }
    if (state.statusText) {
        content.caption = state.statusText;
    } else if (state.message) {
        content.caption = state.message;
    } else if (installable && state.sessionActive) {
        // Only an update that installs in place gets this warning, since "Get the Update" opens a
        // page and restarts nothing.
        content.caption = QStringLiteral("Installing restarts Stelvane and ends this session.");
    }
    return content;
}

UpdateBannerContent installedCard(const UpdateBannerState& state, const QString& version)
{
    const QString restart = QStringLiteral("Restart Now");
    return {
        .card = UpdateBannerContent::Card::installed,
        .title = QStringLiteral("Stelvane %1 is installed").arg(version),
        .subtitle = QStringLiteral("Restart Stelvane to finish updating."),
        .action = UpdateBannerAction::restart,
        .actionTitle = restart,
        .actionAccessibility = {.name = restart},
        .caption = state.sessionActive ? std::optional(QStringLiteral("Restarting ends this session.")) : std::nullopt,
    };
}

} // namespace

std::optional<UpdateBannerContent> updateBannerContent(const UpdateBannerState& state)
{
    // Both can be set at once: with 2.1 installed and 2.2 found later, the card offers 2.2. With
    // nothing newer the checker has cleared available, and 2.1 gets the restart card.
    if (state.available) {
        return availableCard(state, *state.available);
    }
    if (state.installedVersion) {
        return installedCard(state, *state.installedVersion);
    }
    return std::nullopt;
}

} // namespace stelvane
