#pragma once

#include "app/services/LoginItemRegistry.h"
#include "platform/programs/ProgramStarter.h"

#include <QString>

namespace stelvane {

// Launch at login as an XDG autostart entry, `<configDir>/autostart/<id>.desktop`, which
// starts the program in the background. The state is read back from the file each time:
// missing or hidden means not registered, an entry that starts another program (an older copy
// of the app) is "not found", and a file that cannot be read or parsed is unknown. The shell
// passes in the config directory ($XDG_CONFIG_HOME), the absolute path of the running
// executable and what opens the entry's folder for the user.
class XdgAutostartEntry final : public LoginItemRegistry {
public:
    static constexpr auto fileName = "global.orrowin.stelvane.mac.desktop";

    XdgAutostartEntry(QString configDir, QString executablePath, ProgramStarter programs = {});

    QString filePath() const;

    int status() const override;
    std::expected<void, LoginItemError> registerItem() override;
    std::expected<void, LoginItemError> unregisterItem() override;
    // Rewrites an enabled entry of this program whose bytes differ from what this build writes
    // (an earlier build's entry opened the main window at every login).
    std::expected<void, LoginItemError> renewItem() override;
    // Desktops share no login-items panel; the folder holding the entry is the common ground.
    void openSystemSettings() override;

    // The whole entry as written for an executable.
    static QByteArray contents(const QString& executablePath);

private:
    QString autostartDir() const;

    QString m_configDir;
    QString m_executablePath;
    ProgramStarter m_programs;
};

} // namespace stelvane
