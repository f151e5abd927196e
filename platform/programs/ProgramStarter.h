#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <expected>

class QUrl;

namespace stelvane {

// Starts the programs that outlive what asked for them: the desktop's opener for an address or
// a folder, a desktop's settings program, a copy of the app. Each starts detached, by its
// absolute path and never through a shell, with none of this process's channels, in the
// environment given here. The app gives the one it was started with: --demo points this
// process's own folders into its profile, and a browser or a file manager that looked there
// would find neither the user's default applications nor the user's own profile.
class ProgramStarter {
public:
    // The programs get this process's environment as it is when they start.
    ProgramStarter() = default;
    explicit ProgramStarter(QProcessEnvironment environment);

    // What the programs get; inheritsFromParent() for this process's own.
    const QProcessEnvironment& environment() const { return m_environment; }

    // The absolute path of the program `name` on the environment's PATH; empty when it is not
    // there.
    QString findExecutable(const QString& name) const;

    // The reason when `program` could not be started.
    std::expected<void, QString> start(const QString& program, const QStringList& arguments) const;

    // Hands an address or a local folder to the desktop: xdg-open on the environment's PATH.
    // Where there is none, Qt's own search (a browser variable, a desktop's opener, a known
    // browser) stands in, which starts its choice in this process's environment. False when
    // nothing took it.
    bool open(const QUrl& url) const;

private:
    QProcessEnvironment m_environment{QProcessEnvironment::InheritFromParent};
};

} // namespace stelvane
