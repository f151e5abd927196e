/*
 * Checks that the settings command is picked from the desktop names and carries a resolved program
 * path with fixed arguments, or is absent when nothing fits.
 */
#include "platform/notifications/NotificationSettingsCommand.h"

#include <gtest/gtest.h>

using namespace stelvane;

TEST(NotificationSettingsCommand, StartsTheCurrentDesktopsProgramWithFixedArguments)
{
    // Builds a fake program lookup: a listed name resolves under /usr/bin, any other to an empty
    // string, meaning not installed.
    const auto installed = [](const QStringList& programs) {
        return [programs](const QString& program) {
            return programs.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
        };
    };
    const QStringList all{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings5"),
        QStringLiteral("xfce4-notifyd-config")};
    EXPECT_EQ(notificationSettingsCommand({QStringLiteral("ubuntu"), QStringLiteral("GNOME")}, installed(all)),
        (ProgramCommand{QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("notifications")}}));
    EXPECT_EQ(notificationSettingsCommand({QStringLiteral("KDE")}, installed(all)),
        (ProgramCommand{QStringLiteral("/usr/bin/systemsettings5"), {QStringLiteral("kcm_notifications")}}));
    // An unmatched desktop gets nothing even with all three programs installed.
    EXPECT_EQ(notificationSettingsCommand({QStringLiteral("sway")}, installed(all)), std::nullopt);
    EXPECT_EQ(notificationSettingsCommand({QStringLiteral("GNOME")}, installed({})), std::nullopt);
}
