#pragma once

#include "shared/Color.h"

#include <QImage>
#include <QPalette>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace stelvane {

class KitEnvironment;

// What an entry draws with: the scheme, its palette, and the kit (symbols, reduce motion).
struct GalleryScene {
    ColorScheme scheme = ColorScheme::light;
    QPalette palette;
    KitEnvironment& kit;
};

// One picture of the gallery: a component (the folder) in a named state (the file name before
// the appearance), `size` design points large, painted over the window colour.
struct GalleryEntry {
    QString component;
    QString state;
    QSize size;
    std::function<void(QPainter&, const GalleryScene&)> paint;

    QString fileName(ColorScheme scheme) const; // "<component>/<state>-<appearance>.png"
};

// Every registered picture. Each part of the interface registers its own with a function
// below; none of them reads the user's data, only values and the tests' fixtures.
std::vector<GalleryEntry> galleryEntries();

void addKitEntries(std::vector<GalleryEntry>& entries);
void addInstrumentEntries(std::vector<GalleryEntry>& entries);
void addChartEntries(std::vector<GalleryEntry>& entries);
void addDayChartEntries(std::vector<GalleryEntry>& entries);
void addStatCardEntries(std::vector<GalleryEntry>& entries);
void addTypeAndColourEntries(std::vector<GalleryEntry>& entries);
void addSceneEntries(std::vector<GalleryEntry>& entries);
void addSettingsEntries(std::vector<GalleryEntry>& entries);
void addOnboardingEntries(std::vector<GalleryEntry>& entries);
void addCalibrationEntries(std::vector<GalleryEntry>& entries);
void addTrendEntries(std::vector<GalleryEntry>& entries);
void addTrendCardEntries(std::vector<GalleryEntry>& entries);
void addMenuBarLabelEntries(std::vector<GalleryEntry>& entries);
void addMenuBarPanelEntries(std::vector<GalleryEntry>& entries);
void addSessionEntries(std::vector<GalleryEntry>& entries);
void addSummaryEntries(std::vector<GalleryEntry>& entries);
void addTodayEntries(std::vector<GalleryEntry>& entries);
void addProgressEntries(std::vector<GalleryEntry>& entries);
void addHistoryListEntries(std::vector<GalleryEntry>& entries);
void addHistoryCalendarEntries(std::vector<GalleryEntry>& entries);
void addHistoryScreenEntries(std::vector<GalleryEntry>& entries);
void addUpdateBannerEntries(std::vector<GalleryEntry>& entries);

// Renders `entry` at `scale` device pixels per design point. `fallbacks` receives how many
// unknown symbols it drew.
QImage renderGalleryEntry(
    const GalleryEntry& entry, ColorScheme scheme, int scale, KitEnvironment& kit, int* fallbacks = nullptr);

} // namespace stelvane
