#pragma once

#include "app/services/LoginItemRegistry.h"
#include "platform/programs/ProgramStarter.h"

#include <QByteArray>
#include <QString>

namespace stelvane {

// Launch at login as an XDG autostart entry, `<configDir>/autostart/<id>.desktop`, which
// starts the program in the background. The state is read back from the file each time:
// missing or hidden means not registered, an entry that starts another program (an older copy
// of the app) is "not found", and a file that cannot be read or parsed is unknown. The shell
// passes in the config directory ($XDG_CONFIG_HOME), the absolute path of the running
// executable and what opens the entry's folder for the user.
//
// The entry is the user's as much as ours: the only way to give the program options at login
// is to add them to it, and desktops add keys of their own. So an existing entry is rewritten
// whole only when it is exactly what an earlier build wrote; one that was changed since is
// kept byte for byte, except that when the program moved, its path in Exec and TryExec
// follows.
class XdgAutostartEntry final : public LoginItemRegistry {
public:
    static constexpr auto fileName = "global.orrowin.stelvane.mac.desktop";

    XdgAutostartEntry(QString configDir, QString executablePath, ProgramStarter programs = {});

    QString filePath() const;

    int status() const override;
    // Writes this build's entry, unless an enabled entry of this program is there already:
    // that one is renewed instead, so turning the item on keeps the user's changes.
    std::expected<void, LoginItemError> registerItem() override;
    std::expected<void, LoginItemError> unregisterItem() override;
    // For an enabled entry: one an earlier build wrote (without --background, so the main
    // window opened at every login) is rewritten as this build writes it; one whose program
    // moved gets the new path; any other is left as it is.
    std::expected<void, LoginItemError> renewItem() override;
    // Desktops share no login-items panel; the folder holding the entry is the common ground.
    void openSystemSettings() override;

    // The whole entry as written for an executable.
    static QByteArray contents(const QString& executablePath);
    // The whole entry as the builds before `--background` wrote it.
    static QByteArray earlierContents(const QString& executablePath);

private:
    struct Read;

    QString autostartDir() const;
    Read read() const;
    // Whether an entry's program is this program at a place it has left: the same file name,
    // and nothing that can run at the old path. A copy still in place is another copy.
    bool hasMovedFrom(const QString& program) const;
    // An enabled entry of this program, or one of this program that moved.
    bool isOurs(const Read& entry) const;
    std::expected<void, LoginItemError> renew(const Read& entry);
    // Refuses a folder or program path that cannot be written or named.
    std::expected<void, LoginItemError> canWrite() const;
    std::expected<void, LoginItemError> write(const QByteArray& bytes);
    // Says at info that the entry was kept and why, once for each content; repeats go to
    // debug.
    void sayLeftAlone(const Read& entry, const QString& why);

    QString m_configDir;
    QString m_executablePath;
    ProgramStarter m_programs;
    QByteArray m_leftAlone;
};

} // namespace stelvane
