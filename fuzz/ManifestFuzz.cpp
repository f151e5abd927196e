// Feeds arbitrary bytes to the update manifest's rules. A manifest that decodes must evaluate
// consistently with the rules it is made of; the bytes read as text must give a notes summary
// of one trimmed line of at most 200 characters; two versions cut from the text must never
// both be newer than each other; and every URL the trust rule passes must be https on the
// update host.

#include "app/foundation/Graphemes.h"
#include "app/update/UpdateManifest.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

using namespace stelvane;
using fuzz::require;

namespace {

const UpdateEndpoint endpoint{QStringLiteral("updates.stelvane.invalid"), 443};

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

void checkSummary(const UpdateManifest& manifest)
{
    const auto summary = UpdateManifest::notesSummary(manifest);
    if (!manifest.notes || !summary) {
        return;
    }
    require(!summary->isEmpty());
    require(!isBlank(summary->front()) && !isBlank(summary->back()));
    for (QChar c : *summary) {
        require(!isLineBreak(c));
    }
    // The ellipsis may join the character before it into one grapheme.
    require(graphemeCount(*summary) <= UpdateManifest::notesSummaryLength);
}

void checkVersions(QStringView first, QStringView second)
{
    require(!(UpdateManifest::isNewer(first, second) && UpdateManifest::isNewer(second, first)));
    require(!UpdateManifest::isNewer(first, first));
    const auto parsed = UpdateManifest::parseVersion(first);
    if (!parsed) {
        require(!UpdateManifest::isNewer(first, QStringView(u"0")) && !UpdateManifest::isNewer(u"0", first));
        return;
    }
    require(!parsed->isEmpty() && parsed->size() <= 4);
    QStringList canonical;
    for (int component : *parsed) {
        require(component >= 0 && component < 1'000'000'000);
        canonical.append(QString::number(component));
    }
    const QString written = canonical.join(u'.');
    require(!UpdateManifest::isNewer(first, written) && !UpdateManifest::isNewer(written, first));
}

void checkTrust(const QUrl& url)
{
    if (UpdateManifest::isTrustedURL(url, endpoint)) {
        require(url.scheme().toLower() == u"https");
        require(url.host(QUrl::FullyEncoded).toLower() == endpoint.host);
        require(url.userName().isEmpty() && url.password().isEmpty());
        require(url.port(443) == 443);
    }
}

void checkManifest(const UpdateManifest& manifest)
{
    checkTrust(manifest.url);
    if (manifest.page) {
        checkTrust(*manifest.page);
    }
    const auto page = UpdateManifest::downloadPage(manifest, endpoint);
    require(page.has_value() && UpdateManifest::isTrustedURL(*page, endpoint));

    for (const char16_t* current : {u"0", u"1.0", u"999999999.999999999.999999999.999999999"}) {
        const auto evaluation = UpdateManifest::evaluate(manifest, current, u"12", endpoint);
        const bool acceptable = UpdateManifest::parseVersion(manifest.version).has_value()
            && UpdateManifest::isTrustedURL(manifest.url, endpoint);
        require((evaluation == UpdateEvaluation::rejected()) == !acceptable);
        if (evaluation.kind() == UpdateEvaluation::Case::available) {
            require(UpdateManifest::isNewer(manifest.version, current));
            require(evaluation.installable() == UpdateManifest::isInstallable(manifest));
        } else {
            require(!evaluation.installable());
        }
    }
    // Never newer than itself.
    const auto same = UpdateManifest::evaluate(manifest, manifest.version, u"12", endpoint);
    require(same == UpdateEvaluation::upToDate() || same == UpdateEvaluation::rejected());
    checkSummary(manifest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto manifest = UpdateManifest::decode(bytes);
    if (manifest) {
        checkManifest(*manifest);
    } else {
        require(!manifest.error().message.isEmpty());
    }

    const QString text = QString::fromUtf8(bytes);
    UpdateManifest asNotes;
    asNotes.notes = text;
    checkSummary(asNotes);
    if (text.size() <= 128) {
        const qsizetype cut = text.indexOf(u'\n');
        const QStringView first = cut < 0 ? QStringView(text) : QStringView(text).left(cut);
        const QStringView second = cut < 0 ? QStringView() : QStringView(text).mid(cut + 1);
        checkVersions(first, second);
        checkVersions(second, first);
        checkTrust(QUrl(text, QUrl::StrictMode));
    }
    return 0;
}
