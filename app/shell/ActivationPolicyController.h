#pragma once

#include <QObject>

namespace stelvane {

class PlatformApp;

// Switches between the regular policy and the menu-bar-only (accessory) one. Without a tray
// host the app stays regular whatever the setting, so it is never left unreachable; when a
// host appears or goes, the setting last applied is followed again.
class ActivationPolicyController : public QObject {
    Q_OBJECT
public:
    // `app` is not owned and must outlive the controller.
    explicit ActivationPolicyController(PlatformApp& app, QObject* parent = nullptr);

    // Changes the policy only when it differs; becoming regular brings the app forward.
    void apply(bool menuBarOnly);

private:
    void follow(bool activateWhenRegular);

    PlatformApp& m_app;
    bool m_menuBarOnly = false;
};

} // namespace stelvane
