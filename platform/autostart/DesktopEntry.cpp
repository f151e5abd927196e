#include "platform/autostart/DesktopEntry.h"

namespace stelvane::desktop_entry {

namespace {

bool escapedInsideQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

} // namespace

QString quoteExecArgument(const QString& argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += u'"';
    for (const QChar c : argument) {
        if (escapedInsideQuotes(c)) {
            quoted += u'\\';
        } else if (c == u'%') {
            quoted += u'%';
        }
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size() && escapedInsideQuotes(exec.at(i + 1))) {
                current += exec.at(++i);
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument) {
                arguments += current;
                current.clear();
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            inQuotes = true;
        } else {
            current += c;
        }
    }
    if (inQuotes) {
        return std::nullopt;
    }
    if (inArgument) {
        arguments += current;
    }
    // Quoting is undone before field codes are expanded, so a doubled percent is a literal
    // percent inside quotes and out.
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

QString escapeValue(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\') {
            escaped += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (c == u'\t') {
            escaped += QStringLiteral("\\t");
        } else if (c == u'\r') {
            escaped += QStringLiteral("\\r");
        } else if (c == u' ' && i == 0) {
            escaped += QStringLiteral("\\s");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString unescapeValue(const QString& value)
{
    QString plain;
    plain.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            plain += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's') {
            plain += u' ';
        } else if (next == u'n') {
            plain += u'\n';
        } else if (next == u't') {
            plain += u'\t';
        } else if (next == u'r') {
            plain += u'\r';
        } else if (next == u'\\') {
            plain += u'\\';
        } else {
            // Not a string escape: the backslash belongs to the Exec quoting layer.
            plain += c;
            plain += next;
        }
    }
    return plain;
}

std::optional<QHash<QString, QString>> readMainGroup(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QHash<QString, QString> keys;
    bool found = false;
    bool inMain = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            inMain = trimmed == u"[Desktop Entry]";
            found = found || inMain;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMain || equals <= 0) {
            continue;
        }
        keys.insert(line.left(equals).trimmed().toString(), line.mid(equals + 1).trimmed().toString());
    }
    if (!found) {
        return std::nullopt;
    }
    return keys;
}

} // namespace stelvane::desktop_entry
