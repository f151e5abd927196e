// Writes the bundle's desktop entry from its template: every "@STELVANE_EXEC@" becomes the
// program's absolute path, quoted as an Exec argument and escaped as a string value.
//
//   stelvane-desktop-entry TEMPLATE PROGRAM OUTPUT

#include "platform/autostart/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

const QString placeholder = QStringLiteral("@STELVANE_EXEC@");

// Returns the exit code, so that main can report a problem and leave in one statement.
int refuse(const QString& message)
{
    std::fprintf(stderr, "stelvane-desktop-entry: %s\n", qUtf8Printable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        return refuse(QStringLiteral("usage: stelvane-desktop-entry TEMPLATE PROGRAM OUTPUT"));
    }
    // Decodes the raw argument bytes as file names in the system's encoding.
    const QString templatePath = QFile::decodeName(argv[1]);
    const QString program = QFile::decodeName(argv[2]);
    const QString outputPath = QFile::decodeName(argv[3]);
    if (!QDir::isAbsolutePath(program)) {
        return refuse(QStringLiteral("the program path must be absolute: %1").arg(program));
    }
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly)) {
        return refuse(QStringLiteral("cannot read %1: %2").arg(templatePath, source.errorString()));
    }
    QString text = QString::fromUtf8(source.readAll());
    // Checked before the output is opened, so a template without the placeholder leaves an
    // existing entry untouched.
    if (!text.contains(placeholder)) {
        return refuse(QStringLiteral("%1 has no %2").arg(templatePath, placeholder));
    }
    using namespace stelvane::desktop_entry;
    // The order matters: a reader undoes the string escapes first and the Exec quoting second, so
    // the quoting has to be applied first.
    text.replace(placeholder, escapeValue(quoteExecArgument(program)));

    // Writes to a temporary file that replaces the target only on commit, so a failed write leaves
    // the old entry whole.
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly) || output.write(text.toUtf8()) < 0 || !output.commit()) {
        return refuse(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
    }
    return 0;
}
