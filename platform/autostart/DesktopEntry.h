#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Reading and writing the few parts of a freedesktop desktop entry that the autostart entry
// needs. An Exec value goes through two layers: the argument quoting of the Exec key, then
// the escapes of every string value, which readers undo first.
namespace stelvane::desktop_entry {

// One Exec argument, always quoted: `"`, `` ` ``, `$` and `\` escaped, `%` doubled.
QString quoteExecArgument(const QString& argument);
// Splits an Exec value (string escapes already undone) into its arguments, undoing quoting
// and `%%`. Nothing when a quote is left open.
std::optional<QStringList> splitExec(const QString& exec);

// String-value escapes: `\\`, `\n`, `\t`, `\r`, and `\s` for a leading space.
QString escapeValue(const QString& value);
QString unescapeValue(const QString& value);

// The keys of the "Desktop Entry" group with their raw (still escaped) values; nothing when
// the group is missing.
std::optional<QHash<QString, QString>> readMainGroup(const QByteArray& bytes);

} // namespace stelvane::desktop_entry
