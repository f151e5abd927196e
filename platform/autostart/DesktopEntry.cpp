#include "platform/autostart/DesktopEntry.h"

#include <QList>

#include <functional>
#include <utility>

namespace stelvane::desktop_entry {

namespace {

bool escapedInsideQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

struct ExecArgument {
    QString text;
    // Just past the argument's last character (its closing quote) in the Exec value.
    qsizetype end = 0;
};

// The arguments of an Exec value (string escapes already undone) with quoting undone but
// `%%` not yet. Nothing when a quote is left open.
std::optional<QList<ExecArgument>> scanExec(const QString& exec)
{
    QList<ExecArgument> arguments;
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
                arguments.append(ExecArgument{std::exchange(current, QString()), i});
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
        arguments.append(ExecArgument{current, exec.size()});
    }
    return arguments;
}

// Undoes the string escapes. `rawEnds`, when given, receives for each character of the result
// the index in `value` just past the characters that wrote it.
QString unescape(const QString& value, QList<qsizetype>* rawEnds)
{
    QString plain;
    plain.reserve(value.size());
    const auto add = [&](QChar c, qsizetype rawEnd) {
        plain += c;
        if (rawEnds) {
            rawEnds->append(rawEnd);
        }
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            add(c, i + 1);
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's') {
            add(u' ', i + 1);
        } else if (next == u'n') {
            add(u'\n', i + 1);
        } else if (next == u't') {
            add(u'\t', i + 1);
        } else if (next == u'r') {
            add(u'\r', i + 1);
        } else if (next == u'\\') {
            add(u'\\', i + 1);
        } else {
            // Not a string escape: the backslash belongs to the Exec quoting layer.
            add(c, i);
            add(next, i + 1);
        }
    }
    return plain;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A key of the main group and where its value lies in the entry, without the blanks around it.
struct KeyLine {
    QByteArrayView key;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

// Calls `visit` for each key line of the "Desktop Entry" group, in file order; false when the
// entry has no such group.
bool visitMainGroup(QByteArrayView bytes, const std::function<void(const KeyLine&)>& visit)
{
    bool found = false;
    bool inMain = false;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            end = bytes.size();
        }
        qsizetype first = start;
        qsizetype last = end;
        start = end + 1;
        while (first < last && isBlank(bytes.at(first))) {
            ++first;
        }
        while (last > first && isBlank(bytes.at(last - 1))) {
            --last;
        }
        if (first == last || bytes.at(first) == '#') {
            continue;
        }
        if (bytes.at(first) == '[' && bytes.at(last - 1) == ']') {
            inMain = bytes.sliced(first, last - first) == "[Desktop Entry]";
            found = found || inMain;
            continue;
        }
        const qsizetype equals = bytes.sliced(first, last - first).indexOf('=');
        if (!inMain || equals <= 0) {
            continue;
        }
        KeyLine line{bytes.sliced(first, equals).trimmed(), first + equals + 1, last};
        while (line.valueStart < last && isBlank(bytes.at(line.valueStart))) {
            ++line.valueStart;
        }
        visit(line);
    }
    return found;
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
    const auto scanned = scanExec(exec);
    if (!scanned) {
        return std::nullopt;
    }
    QStringList arguments;
    // Quoting is undone before field codes are expanded, so a doubled percent is a literal
    // percent inside quotes and out.
    for (const ExecArgument& argument : *scanned) {
        arguments += QString(argument.text).replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

std::optional<QString> replaceExecProgram(const QString& rawExec, const QString& program)
{
    QList<qsizetype> rawEnds;
    const auto arguments = scanExec(unescape(rawExec, &rawEnds));
    if (!arguments || arguments->isEmpty()) {
        return std::nullopt;
    }
    const qsizetype programEnd = rawEnds.at(arguments->constFirst().end - 1);
    return escapeValue(quoteExecArgument(program)) + rawExec.mid(programEnd);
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
    return unescape(value, nullptr);
}

std::optional<QHash<QString, QString>> readMainGroup(const QByteArray& bytes)
{
    QHash<QString, QString> keys;
    const bool found = visitMainGroup(bytes, [&](const KeyLine& line) {
        keys.insert(QString::fromUtf8(line.key),
            QString::fromUtf8(QByteArrayView(bytes).sliced(line.valueStart, line.valueEnd - line.valueStart)));
    });
    if (!found) {
        return std::nullopt;
    }
    return keys;
}

QByteArray replaceMainGroupValues(const QByteArray& bytes, const QHash<QString, QString>& rawValues)
{
    QByteArray replaced;
    qsizetype copied = 0;
    visitMainGroup(bytes, [&](const KeyLine& line) {
        const auto value = rawValues.constFind(QString::fromUtf8(line.key));
        if (value == rawValues.cend()) {
            return;
        }
        replaced += QByteArrayView(bytes).sliced(copied, line.valueStart - copied);
        replaced += value->toUtf8();
        copied = line.valueEnd;
    });
    replaced += QByteArrayView(bytes).sliced(copied);
    return replaced;
}

} // namespace stelvane::desktop_entry
