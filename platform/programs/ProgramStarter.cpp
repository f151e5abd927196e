/*
 * Finds programs and starts them detached in a chosen environment. open builds on the other two
 * methods: it finds the opener, then starts it with the address as its argument.
 */
#include "platform/programs/ProgramStarter.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace stelvane {

ProgramStarter::ProgramStarter(QProcessEnvironment environment)
    : m_environment(std::move(environment))
{
}

QString ProgramStarter::findExecutable(const QString& name) const
{
    if (m_environment.inheritsFromParent()) {
        return QStandardPaths::findExecutable(name);
    }
    // Empty entries are dropped: "/usr/bin::/bin" gives two folders.
    const QStringList path = m_environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    // An empty list would mean this process's PATH.
    return path.isEmpty() ? QString() : QStandardPaths::findExecutable(name, path);
}

std::expected<void, QString> ProgramStarter::start(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(m_environment);
    // The program outlives whatever started it: it keeps none of its channels.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means that the program was launched. How it ends later is not seen here.
    if (!process.startDetached()) {
        return std::unexpected(process.errorString());
    }
    return {};
}

bool ProgramStarter::open(const QUrl& url) const
{
    const QString opener = findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return QDesktopServices::openUrl(url);
    }
    // The encoded form is plain ASCII, so fromLatin1 loses nothing; a space in a path travels as
    // %20.
    return start(opener, {QString::fromLatin1(url.toEncoded())}).has_value();
}

} // namespace stelvane
