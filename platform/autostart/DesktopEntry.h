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
// A raw (still escaped) Exec value that starts `program` instead of its first argument: the
// program quoted and escaped, then every character after the first argument as it was.
// Nothing when the value names no program or leaves a quote open.
std::optional<QString> replaceExecProgram(const QString& rawExec, const QString& program);

// String-value escapes: `\\`, `\n`, `\t`, `\r`, and `\s` for a leading space.
QString escapeValue(const QString& value);
QString unescapeValue(const QString& value);

// The keys of the "Desktop Entry" group with their raw (still escaped) values; nothing when
// the group is missing.
std::optional<QHash<QString, QString>> readMainGroup(const QByteArray& bytes);
// The entry with the values of the given keys of the "Desktop Entry" group replaced by the
// given raw values; every other byte, the spacing around each value included, stays. A key
// the group does not have is not added.
QByteArray replaceMainGroupValues(const QByteArray& bytes, const QHash<QString, QString>& rawValues);

} // namespace stelvane::desktop_entry
