#pragma once

#include "app/foundation/Json.h"
#include "app/update/UpdateEndpoint.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace stelvane {

// The outcome of judging a manifest against the running application and system.
class UpdateEvaluation {
public:
    enum class Case {
        available, // newer and runs here; installable() says whether it carries a usable digest
        upToDate, // not newer than the running version
        needsNewerSystem, // newer, but needs a newer system than this one
        rejected, // malformed version, or a URL that fails the trust rule
    };

    static UpdateEvaluation available(bool installable) { return UpdateEvaluation(Case::available, installable); }
    static UpdateEvaluation upToDate() { return UpdateEvaluation(Case::upToDate); }
    static UpdateEvaluation needsNewerSystem() { return UpdateEvaluation(Case::needsNewerSystem); }
    static UpdateEvaluation rejected() { return UpdateEvaluation(Case::rejected); }

    Case kind() const { return m_case; }
    // Only an available update can be installable.
    bool installable() const { return m_installable; }

    friend bool operator==(const UpdateEvaluation&, const UpdateEvaluation&) = default;

private:
    explicit UpdateEvaluation(Case kind, bool installable = false)
        : m_case(kind)
        , m_installable(installable)
    {
    }

    Case m_case = Case::rejected;
    bool m_installable = false;
};

// The small JSON document the update server publishes about its newest release, and every
// rule that judges one. Pure: no I/O and no state. Strings are kept exactly as written.
struct UpdateManifest {
    QString version;
    QUrl url;
    std::optional<QUrl> page;
    std::optional<QString> notes;
    std::optional<QString> sha256;
    std::optional<QString> minimumSystemVersion;

    friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;

    // Longest notes summary, in user-perceived characters.
    static constexpr qsizetype notesSummaryLength = 200;

    // One JSON object with string "version" and "url" (a URL, relative or of any scheme) and
    // optional string "page" (a URL), "notes", "sha256" and "minimumSystemVersion", each of
    // which may be null; other keys are ignored. Anything else is unreadable.
    static json::Result<UpdateManifest> decode(const QByteArray& bytes);

    // 1 to 4 components of 1 to 9 ASCII digits separated by "."; nothing is trimmed.
    static std::optional<QList<int>> parseVersion(QStringView text);
    // Strictly newer, missing components counting as 0; false when either does not parse.
    static bool isNewer(QStringView first, QStringView second);
    // https on the endpoint's host and port (443 when none is written), with no user info.
    static bool isTrustedURL(const QUrl& url, const UpdateEndpoint& endpoint);
    // A digest of exactly 64 ASCII hexadecimal digits, either case.
    static bool isInstallable(const UpdateManifest& manifest);
    // currentVersion is the running application's; systemVersion the running system's
    // release number (Debian's VERSION_ID, "12").
    static UpdateEvaluation evaluate(const UpdateManifest& manifest, QStringView currentVersion,
        QStringView systemVersion, const UpdateEndpoint& endpoint);
    // The notes on one trimmed line of at most notesSummaryLength characters, or nothing.
    static std::optional<QString> notesSummary(const UpdateManifest& manifest);
    // The manifest's page when it is trusted, else the product page.
    static std::optional<QUrl> downloadPage(
        const std::optional<UpdateManifest>& manifest, const UpdateEndpoint& endpoint);

    // "https://<host>/downloads/stelvane.json"; nothing when the endpoint forms no URL.
    static std::optional<QUrl> manifestURL(const UpdateEndpoint& endpoint);
    // "https://<host>/products/stelvane/mac/", the fallback download page.
    static std::optional<QUrl> productPageURL(const UpdateEndpoint& endpoint);
};

} // namespace stelvane
