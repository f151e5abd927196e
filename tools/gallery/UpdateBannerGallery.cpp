/*
 * Draws the update banner in each state it can be looked at in, from an offered update to a
 * finished install. A bannerSheet entry keeps a `prepare` function, which drives a
 * test::UpdateStage to the wanted state before the banner is built over its checker. The steps
 * build on one another: most begin with the same offer, and the installed sheets add an install to
 * it.
 */
#include "app/ui_kit/KitEnvironment.h"
#include "app/update/UpdateBanner.h"
#include "tests/update/UpdateStage.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QApplication>
#include <QVBoxLayout>

#include <functional>

namespace stelvane {

namespace {

using Stage = test::UpdateStage;

constexpr int margin = 16;
// The width the banner has in the menu-bar panel.
constexpr int bannerWidth = 288;

const QString notes = QStringLiteral("Gentler cues for long sessions.\n\nThe History screen opens faster, and "
                                     "backups keep the breaks you took.");
const QString downloadedFile = QStringLiteral("/tmp/stelvane-update/Stelvane-2.0.0.tar.xz");

// The banner over a checker in the state `prepare` leaves it, at the panel's width.
GalleryEntry bannerSheet(const QString& state, int height, std::function<void(Stage&)> prepare)
{
    return GalleryEntry{
        .component = QStringLiteral("update-banner"),
        .state = state,
        .size = QSize(bannerWidth + 2 * margin, height),
        .paint =
            [prepare](QPainter& painter, const GalleryScene& scene) {
                // A new stage for each picture, so nothing carries over from one appearance to the
                // next. It is declared before the host and so destroyed after it, which keeps the
                // checker alive as long as the banner.
                Stage stage;
                prepare(stage);
                QWidget host;
                host.setAttribute(Qt::WA_DontShowOnScreen);
                host.setPalette(scene.palette);
                auto* layout = new QVBoxLayout(&host);
                layout->setContentsMargins(0, 0, 0, 0);
                auto* banner = new UpdateBanner(scene.kit, stage.checker());
                layout->addWidget(banner);
                host.setFixedWidth(bannerWidth);
                host.show();
                // Applies the pending layout now, without running an event loop. Only then is the
                // height taken from what the banner needs at its fixed width.
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                host.setFixedHeight(banner->heightForWidth(bannerWidth));
                gallery::drawWidget(painter, scene, host, QRect(QPoint(margin, margin), host.size()));
            },
    };
}

} // namespace

void addUpdateBannerEntries(std::vector<GalleryEntry>& entries)
{
    // Later steps capture this by value, because they run after this function has returned.
    const auto offered = [](Stage& stage) { stage.offer({.notes = notes}); };
    entries.push_back(bannerSheet(QStringLiteral("available"), 140, offered));
    entries.push_back(bannerSheet(QStringLiteral("not-installable"), 140,
        [](Stage& stage) { stage.offer({.installable = false, .notes = notes}); }));
    entries.push_back(bannerSheet(QStringLiteral("during-session"), 150, [offered](Stage& stage) {
        offered(stage);
        stage.sessionActive = true;
    }));
    entries.push_back(bannerSheet(QStringLiteral("checking"), 150, [offered](Stage& stage) {
        offered(stage);
        // With the answer taken away, the check started next has no result to show, and the banner
        // stays at checking.
        stage.fetchAnswer.reset();
        stage.checker().check(true);
    }));
    entries.push_back(bannerSheet(QStringLiteral("downloading"), 150, [offered](Stage& stage) {
        offered(stage);
        // The first argument is the outcome of the download, the second that of the install. Left
        // empty, a step stays under way.
        stage.install(std::nullopt, std::nullopt);
    }));
    entries.push_back(bannerSheet(QStringLiteral("installing"), 150, [offered](Stage& stage) {
        offered(stage);
        stage.install(downloadedFile, std::nullopt);
    }));
    entries.push_back(bannerSheet(QStringLiteral("failure-message"), 160, [offered](Stage& stage) {
        offered(stage);
        stage.install(std::unexpected(InstallFailure::download), std::nullopt);
    }));
    const auto installed = [offered](Stage& stage) {
        offered(stage);
        stage.install(downloadedFile, UpdateInstall::Result{});
    };
    entries.push_back(bannerSheet(QStringLiteral("installed"), 110, installed));
    entries.push_back(bannerSheet(QStringLiteral("installed-during-session"), 120, [installed](Stage& stage) {
        installed(stage);
        stage.sessionActive = true;
    }));
}

} // namespace stelvane
