#include "app/update/SystemRelease.h"

#include <QFile>
#include <QStringView>

namespace stelvane::SystemRelease {
namespace {

// The value part of one assignment, shell-style quoting taken off; nothing when it is
// malformed (an open quote, text after the closing one, an unquoted space).
std::optional<QString> unquote(QStringView raw)
{
    if (raw.isEmpty()) {
        return QString();
    }
    const QChar quote = raw.front();
    if (quote != u'"' && quote != u'\'') {
        if (raw.contains(u' ') || raw.contains(u'"') || raw.contains(u'\'') || raw.contains(u'\\')) {
            return std::nullopt;
        }
        return raw.toString();
    }
    if (raw.size() < 2 || raw.back() != quote) {
        return std::nullopt;
    }
    const QStringView inner = raw.sliced(1, raw.size() - 2);
    if (quote == u'\'') {
        return inner.contains(u'\'') ? std::nullopt : std::optional(inner.toString());
    }
    QString value;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar c = inner[i];
        if (c == u'"') {
            return std::nullopt;
        }
        if (c == u'\\') {
            if (++i == inner.size()) {
                return std::nullopt;
            }
            c = inner[i];
        }
        value.append(c);
    }
    return value;
}

} // namespace

std::optional<QString> versionId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > sizeLimit) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (bytes.size() > sizeLimit) {
        return std::nullopt;
    }
    std::optional<QString> found;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (!line.startsWith(u"VERSION_ID=")) {
            continue;
        }
        // A later assignment overrides an earlier one, as the shell reading the file would.
        found = unquote(line.sliced(QStringView(u"VERSION_ID=").size()));
    }
    if (!found || found->isEmpty()) {
        return std::nullopt;
    }
    return found;
}

} // namespace stelvane::SystemRelease
