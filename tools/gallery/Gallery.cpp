/*
 * Gathers the sheets of all gallery areas into one list and renders a single sheet to an image in
 * a chosen colour scheme and scale. An entry carries only names, a size and a paint function, so
 * nothing is drawn until renderGalleryEntry calls it with a scene.
 */
#include "tools/gallery/Gallery.h"

#include "app/ui_kit/KitEnvironment.h"
#include "shared/SchemePalette.h"

#include <QPainter>

namespace stelvane {

// The component becomes a folder, as in calibration/failure-dark.png. Component and state together
// must be unique, or two sheets share a path.
QString GalleryEntry::fileName(ColorScheme scheme) const
{
    return QStringLiteral("%1/%2-%3.png")
        .arg(component, state, scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

std::vector<GalleryEntry> galleryEntries()
{
    std::vector<GalleryEntry> entries;
    addKitEntries(entries);
    addInstrumentEntries(entries);
    addStatCardEntries(entries);
    addChartEntries(entries);
    addDayChartEntries(entries);
    addTypeAndColourEntries(entries);
    addSceneEntries(entries);
    addSettingsEntries(entries);
    addOnboardingEntries(entries);
    addCalibrationEntries(entries);
    addTrendEntries(entries);
    addTrendCardEntries(entries);
    addMenuBarLabelEntries(entries);
    addMenuBarPanelEntries(entries);
    addSessionEntries(entries);
    addSummaryEntries(entries);
    addTodayEntries(entries);
    addProgressEntries(entries);
    addHistoryListEntries(entries);
    addHistoryCalendarEntries(entries);
    addHistoryScreenEntries(entries);
    addUpdateBannerEntries(entries);
    return entries;
}

QImage renderGalleryEntry(const GalleryEntry& entry, ColorScheme scheme, int scale, KitEnvironment& kit, int* fallbacks)
{
    const GalleryScene scene{.scheme = scheme, .palette = schemePalette(scheme), .kit = kit};
    // Scale 2 turns a 640 × 300 sheet into 1280 × 600 pixels. The pixel ratio, set before the
    // painter begins, lets entries keep painting in unscaled coordinates.
    QImage image(entry.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels, so the background is filled before painting.
    image.fill(scene.palette.color(QPalette::Window));

    // The kit's count runs on across sheets, so the difference from this value gives the fallbacks
    // of this sheet alone. Callers that don't need it pass null.
    const int before = kit.symbols().fallbackCount();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    entry.paint(painter, scene);
    painter.end();
    if (fallbacks) {
        *fallbacks = kit.symbols().fallbackCount() - before;
    }
    return image;
}

} // namespace stelvane
