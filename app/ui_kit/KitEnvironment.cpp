#include "app/ui_kit/KitEnvironment.h"

#include <QPixmapCache>

#include <algorithm>

namespace stelvane {

KitEnvironment::KitEnvironment()
{
    // Cards keep their finished backgrounds in the pixmap cache; a dashboard of large cards at
    // twice the scale would outgrow Qt's 10 MB and redo their blurs on every paint.
    QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 64 * 1024));
}

} // namespace stelvane
