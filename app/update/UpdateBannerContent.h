#pragma once

#include "app/ui_kit/Accessibility.h"
#include "app/update/UpdateChecker.h"
#include "app/update/UpdateManifest.h"

#include <QString>

#include <optional>

namespace stelvane {

// What the update banner reads of the checker, at one moment.
struct UpdateBannerState {
    std::optional<UpdateManifest> available = std::nullopt;
    // Whether the available update installs in place (UpdateChecker::isInstallable).
    bool installable = false;
    std::optional<QString> installedVersion = std::nullopt;
    UpdateChecker::Phase phase = UpdateChecker::Phase::idle;
    std::optional<QString> message = std::nullopt;
    std::optional<QString> statusText = std::nullopt;
    bool sessionActive = false;

    static UpdateBannerState of(const UpdateChecker& checker);
};

// The banner's control: a busy indicator while the checker works, else the button for the card.
enum class UpdateBannerAction { busy, downloadAndInstall, getTheUpdate, restart };

// One card of the banner, as it reads.
struct UpdateBannerContent {
    enum class Card { available, installed };

    Card card = Card::available;
    QString title = {};
    // At most four lines of it show.
    std::optional<QString> subtitle = std::nullopt;
    UpdateBannerAction action = UpdateBannerAction::busy;
    // The button's title; empty for the busy indicator.
    QString actionTitle = {};
    // What assistive technology reads for the control.
    AccessibleText actionAccessibility = {};
    std::optional<QString> caption = std::nullopt;

    friend bool operator==(const UpdateBannerContent&, const UpdateBannerContent&) = default;
};

// The card for the state: the available update before an installed one, and nothing without
// either. The caption is the first of the running phase's status, the last outcome, and the
// warning that installing or restarting ends the running session.
std::optional<UpdateBannerContent> updateBannerContent(const UpdateBannerState& state);

} // namespace stelvane
