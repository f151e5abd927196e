/*
 * Picks the command that opens a desktop's notification settings by walking a fixed table and
 * taking the first row that matches the session and whose program is found.
 */
#include "platform/notifications/NotificationSettingsCommand.h"

#include <algorithm>
#include <array>

namespace stelvane {

namespace {

// One row: the program and arguments that serve the listed desktops.
struct Candidate {
    QStringList desktops;
    QString program;
    QStringList arguments;
};

// Row order is preference order: for KDE, systemsettings is tried before systemsettings5.
const std::array<Candidate, 6>& candidates()
{
    static const std::array<Candidate, 6> list{
        Candidate{{QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie")},
            QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        Candidate{{QStringLiteral("KDE")}, QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
        Candidate{{QStringLiteral("KDE")}, QStringLiteral("systemsettings5"), {QStringLiteral("kcm_notifications")}},
        Candidate{
            {QStringLiteral("X-Cinnamon")}, QStringLiteral("cinnamon-settings"), {QStringLiteral("notifications")}},
        Candidate{{QStringLiteral("XFCE")}, QStringLiteral("xfce4-notifyd-config"), {}},
        Candidate{{QStringLiteral("MATE")}, QStringLiteral("mate-notification-properties"), {}},
    };
    return list;
}

} // namespace

std::optional<ProgramCommand> notificationSettingsCommand(
    const QStringList& currentDesktops, const std::function<QString(const QString&)>& findExecutable)
{
    // The table's order decides, not the order of currentDesktops. With "ubuntu" and "GNOME", the
    // first row matches through "GNOME".
    for (const Candidate& candidate : candidates()) {
        const bool ours = std::any_of(candidate.desktops.cbegin(), candidate.desktops.cend(),
            [&](const QString& desktop) { return currentDesktops.contains(desktop, Qt::CaseInsensitive); });
        if (!ours) {
            continue;
        }
        // A missing program moves on to later rows, so KDE with only systemsettings5 installed
        // gets the third row.
        if (const QString path = findExecutable(candidate.program); !path.isEmpty()) {
            return ProgramCommand{path, candidate.arguments};
        }
    }
    return std::nullopt;
}

} // namespace stelvane
