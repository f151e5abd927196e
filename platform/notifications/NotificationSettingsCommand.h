#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace stelvane {

// A program and its fixed arguments, started without a shell.
struct ProgramCommand {
    QString program;
    QStringList arguments;

    friend bool operator==(const ProgramCommand&, const ProgramCommand&) = default;
};

// The program that shows the notification settings of a desktop in `currentDesktops` (as
// XDG_CURRENT_DESKTOP lists them), when it is installed; none on other desktops.
// `findExecutable` answers a program's absolute path, or an empty text when it is missing.
std::optional<ProgramCommand> notificationSettingsCommand(
    const QStringList& currentDesktops, const std::function<QString(const QString&)>& findExecutable);

} // namespace stelvane
