/*
 * Turns manifest bytes into typed fields and derives from them the update verdict, the one-line
 * notes and the page to open. Decoding checks shape only: a version such as "abc" or an http URL
 * gets through it and is turned down by evaluate. There the first rule that fails decides, so the
 * order of the checks is part of the result. Version comparisons all go through parseVersion, and
 * isTrustedURL guards both the archive's URL and the page.
 */
#include "app/update/UpdateManifest.h"

#include "app/foundation/Graphemes.h"

#include <algorithm>

namespace stelvane {
namespace {

constexpr qsizetype maxVersionComponents = 4;
// Nine digits reach at most 999999999, which fits a 32-bit int; a tenth could overflow the sum in
// parseVersion.
constexpr qsizetype maxComponentDigits = 9;
constexpr qsizetype digestLength = 64;

json::Result<QUrl> toURL(const QJsonValue& value)
{
    auto text = json::toString(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    // Strict mode refuses malformed text instead of repairing it. Scheme and host are left to
    // isTrustedURL.
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::unexpected(json::Error{QStringLiteral("not a URL")});
    }
    return url;
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept other scripts' digits, for which subtracting '0' in
    // parseVersion gives a wrong value.
    return c >= u'0' && c <= u'9';
}

bool isAsciiHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Every line break the notes may hold, the pair CR LF included (its empty middle line is
// dropped like any other).
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    // The tab is a control character in Unicode, outside the space separators, so it is named
    // separately.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

json::Result<UpdateManifest> UpdateManifest::decode(const QByteArray& bytes)
{
    const auto object = json::parseObject(bytes);
    if (!object) {
        return std::unexpected(object.error());
    }
    UpdateManifest manifest;
    json::ObjectReader reader(*object);
    reader.required(u"version", manifest.version, json::toString);
    reader.required(u"url", manifest.url, toURL);
    reader.optional(u"page", manifest.page, toURL);
    reader.optional(u"notes", manifest.notes, json::toString);
    reader.optional(u"sha256", manifest.sha256, json::toString);
    reader.optional(u"minimumSystemVersion", manifest.minimumSystemVersion, json::toString);
    if (reader.error()) {
        return std::unexpected(*reader.error());
    }
    return manifest;
}

std::optional<QList<int>> UpdateManifest::parseVersion(QStringView text)
{
    // The split keeps empty parts, so "1..2" and "1." fail below on an empty component.
    const auto components = text.split(u'.');
    if (components.isEmpty() || components.size() > maxVersionComponents) {
        return std::nullopt;
    }
    QList<int> numbers;
    numbers.reserve(components.size());
    for (QStringView component : components) {
        if (component.isEmpty() || component.size() > maxComponentDigits
            || !std::all_of(component.begin(), component.end(), isAsciiDigit)) {
            return std::nullopt;
        }
        int number = 0;
        for (QChar digit : component) {
            number = number * 10 + (digit.unicode() - u'0');
        }
        numbers.append(number);
    }
    return numbers;
}

bool UpdateManifest::isNewer(QStringView first, QStringView second)
{
    const auto a = parseVersion(first);
    const auto b = parseVersion(second);
    if (!a || !b) {
        return false;
    }
    const qsizetype length = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < length; ++i) {
        // Components compare as numbers and the first difference decides: "1.10" is newer than
        // "1.9", while "1.2" and "1.2.0" are equal.
        const int x = a->value(i, 0);
        const int y = b->value(i, 0);
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

bool UpdateManifest::isTrustedURL(const QUrl& url, const UpdateEndpoint& endpoint)
{
    if (!url.isValid() || url.scheme().toLower() != u"https") {
        return false;
    }
    // Only this side is lower-cased, so endpoint.host has to be lower case and in encoded form to
    // match.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty() || host != endpoint.host) {
        return false;
    }
    // An empty user info ("https://@host/") counts as user info too.
    if (!url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@')) {
        return false;
    }
    return url.port(443) == endpoint.port;
}

bool UpdateManifest::isInstallable(const UpdateManifest& manifest)
{
    return manifest.sha256 && manifest.sha256->size() == digestLength
        && std::all_of(manifest.sha256->begin(), manifest.sha256->end(), isAsciiHexDigit);
}

UpdateEvaluation UpdateManifest::evaluate(const UpdateManifest& manifest, QStringView currentVersion,
    QStringView systemVersion, const UpdateEndpoint& endpoint)
{
    // Has to come before the comparison: isNewer answers false for a malformed version, which
    // would then be reported as up to date.
    if (!parseVersion(manifest.version) || !isTrustedURL(manifest.url, endpoint)) {
        return UpdateEvaluation::rejected();
    }
    if (!isNewer(manifest.version, currentVersion)) {
        return UpdateEvaluation::upToDate();
    }
    // A minimum that does not parse blocks the update. With system "12", a minimum of "12" passes
    // and "12.1" does not.
    if (manifest.minimumSystemVersion) {
        // A system version that does not parse blocks no minimum: isNewer answers false.
        if (!parseVersion(*manifest.minimumSystemVersion) || isNewer(*manifest.minimumSystemVersion, systemVersion)) {
            return UpdateEvaluation::needsNewerSystem();
        }
    }
    return UpdateEvaluation::available(isInstallable(manifest));
}

std::optional<QString> UpdateManifest::notesSummary(const UpdateManifest& manifest)
{
    if (!manifest.notes) {
        return std::nullopt;
    }
    QString line;
    line.reserve(manifest.notes->size());
    bool pendingJoin = false;
    for (QChar c : *manifest.notes) {
        if (isLineBreak(c)) {
            // The space is owed until more text follows, so breaks at either end add none and a
            // run of them adds one: "A\r\n\nB" becomes "A B".
            pendingJoin = !line.isEmpty();
            continue;
        }
        if (pendingJoin) {
            line.append(u' ');
            pendingJoin = false;
        }
        line.append(c);
    }

    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(line.at(end - 1))) {
        --end;
    }
    // Notes made only of breaks and blanks count as no notes.
    if (begin == end) {
        return std::nullopt;
    }
    line = line.mid(begin, end - begin);

    const QList<qsizetype> boundaries = graphemeBoundaries(line);
    // The boundaries include both ends, one more than there are characters. With 201 characters
    // the cut falls at boundary 199, and the ellipsis makes 200; exactly 200 stay whole. Cutting
    // at a boundary never splits a surrogate pair or a combining sequence.
    if (boundaries.size() - 1 > notesSummaryLength) {
        return line.left(boundaries[notesSummaryLength - 1]) + QChar(u'\u2026');
    }
    return line;
}

std::optional<QUrl> UpdateManifest::downloadPage(
    const std::optional<UpdateManifest>& manifest, const UpdateEndpoint& endpoint)
{
    // The page must pass the same test as the archive's URL, so a manifest cannot lead the user to
    // another host.
    if (manifest && manifest->page && isTrustedURL(*manifest->page, endpoint)) {
        return manifest->page;
    }
    return productPageURL(endpoint);
}

std::optional<QUrl> UpdateManifest::manifestURL(const UpdateEndpoint& endpoint)
{
    return endpoint.url(QStringLiteral("/downloads/stelvane.json"));
}

std::optional<QUrl> UpdateManifest::productPageURL(const UpdateEndpoint& endpoint)
{
    return endpoint.url(QStringLiteral("/products/stelvane/mac/"));
}

} // namespace stelvane
