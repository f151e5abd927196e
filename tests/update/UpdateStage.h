#pragma once

#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/update/UpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The real update checker over a faked world in virtual time, for the screens that show it:
// the manifest fetch, the download and the installation answer what the test scripted, or wait
// until it answers them; relaunches and opened pages are recorded. The banner and About tests
// and the gallery build it.
namespace stelvane::test {

struct UpdateStage {
    static inline const QString host = QStringLiteral("updates.stelvane.test");
    static inline const QString runningVersion = QStringLiteral("1.0.0");

    // A manifest the server might publish; installable while it carries a digest.
    struct Release {
        QString version = QStringLiteral("2.0.0");
        bool installable = true;
        std::optional<QString> notes = std::nullopt;

        QByteArray bytes() const
        {
            QJsonObject object{{QStringLiteral("version"), version},
                {QStringLiteral("url"), QStringLiteral("https://%1/downloads/Stelvane-%2.tar.xz").arg(host, version)}};
            if (installable) {
                object.insert(QStringLiteral("sha256"), QString(64, u'a'));
            }
            if (notes) {
                object.insert(QStringLiteral("notes"), *notes);
            }
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        }
    };

    explicit UpdateStage(Date start = Date{800'000'000.0})
        : scheduler(start)
    {
    }
    UpdateStage(const UpdateStage&) = delete;
    UpdateStage& operator=(const UpdateStage&) = delete;

    // The checker, made at the first call, so that what the defaults hold can be set first.
    UpdateChecker& checker()
    {
        if (!m_checker) {
            m_checker = make();
        }
        return *m_checker;
    }

    // The user's check, answered at once with `answer`.
    void check(UpdateNetwork::ManifestBytes answer)
    {
        fetchAnswer = std::move(answer);
        checker().check(true);
        scheduler.runDue();
    }
    // A check that found `release` available.
    void offer(const Release& release) { check(release.bytes()); }
    void offer() { offer(Release{}); }
    // A check that could not reach the server.
    void failToReach()
    {
        check(std::unexpected(TransportError{QNetworkReply::HostNotFoundError, QStringLiteral("Host not found")}));
    }
    // "Download & Install" with each step answered, or left waiting where the answer is none.
    void install(std::optional<UpdateDownload::Result> download, std::optional<UpdateInstall::Result> installed)
    {
        downloadAnswer = std::move(download);
        installAnswer = std::move(installed);
        checker().downloadAndInstall();
        scheduler.runDue();
    }

    MemoryDefaults defaults;
    VirtualScheduler scheduler;
    // The key the build would check releases with; set before the checker is made.
    QByteArray publicKey = QByteArray(32, 'k');
    // The update server; a build without one has an empty host. Set before the checker is made.
    UpdateEndpoint endpoint{host, 443};
    bool sessionActive = false;
    std::optional<UpdateNetwork::ManifestBytes> fetchAnswer;
    std::optional<UpdateDownload::Result> downloadAnswer;
    std::optional<UpdateInstall::Result> installAnswer;
    QList<RelaunchMode> relaunches;
    QList<QUrl> opened;
    // The fetch that waits for its answer, while one does.
    std::function<void(UpdateNetwork::ManifestBytes)> pendingFetch;

    // Gives the waiting fetch its answer.
    void answerFetch(UpdateNetwork::ManifestBytes answer)
    {
        // The check asks for the manifest once its flow has started.
        scheduler.runDue();
        auto done = std::exchange(pendingFetch, nullptr);
        if (done) {
            done(std::move(answer));
        }
        scheduler.runDue();
    }

private:
    template <class T>
    void answer(QObject* context, std::function<void(T)> done, const std::optional<T>& scripted)
    {
        if (scripted) {
            scheduler.schedule(std::chrono::nanoseconds::zero(), context,
                [done = std::move(done), value = *scripted] { done(value); });
        }
    }

    std::unique_ptr<UpdateChecker> make()
    {
        UpdateChecker::Effects effects{
            .sessionActive = [this] { return sessionActive; },
            .fetchManifest =
                [this](QObject* context, std::function<void(UpdateNetwork::ManifestBytes)> done) {
                    if (!fetchAnswer) {
                        pendingFetch = std::move(done);
                        return;
                    }
                    answer(context, std::move(done), fetchAnswer);
                },
            .installer = {
                .canReplaceRunningApp = [] { return true; },
                .download =
                    [this](const UpdateManifest&, QObject* context, UpdateInstaller::DownloadDone done) {
                        answer(context, std::move(done), downloadAnswer);
                    },
                .install =
                    [this](const QString&, const UpdateManifest&, QObject* context,
                        UpdateInstaller::InstallDone done) { answer(context, std::move(done), installAnswer); },
            },
            .relaunch = [this](RelaunchMode mode) { relaunches.append(mode); },
            .open = [this](const QUrl& url) { opened.append(url); },
        };
        return std::make_unique<UpdateChecker>(defaults, scheduler,
            UpdateChecker::Configuration{.currentVersion = runningVersion,
                .systemVersion = QStringLiteral("12"),
                .endpoint = endpoint,
                .publicKey = publicKey},
            std::move(effects));
    }

    std::unique_ptr<UpdateChecker> m_checker;
};

} // namespace stelvane::test
