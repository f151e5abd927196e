/*
 * Caches drawn content in an image and redraws it only when the key of area, palette and pixel
 * ratio differs or was cleared. Otherwise a paint is a single image copy.
 */
#include "app/ui_kit/PaintLayer.h"

#include "app/ui_kit/KitGeometry.h"

namespace stelvane {

namespace {

// `area` grown to whole device pixels of the painter, in the painter's coordinates; as it is
// where the painter turns or shears.
QRectF onDevicePixels(const QPainter& painter, const QRectF& area)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || !device.isInvertible()) {
        return area;
    }
    // With a scale of 2, a span from 0.3 to 10.2 covers device pixels 0.6 to 20.4, grows to 0 to
    // 21 and maps back to 0 to 10.5.
    return device.inverted().mapRect(QRectF(device.mapRect(area).toAlignedRect()));
}

} // namespace

void PaintLayer::paint(QPainter& painter, const QRectF& area, qint64 palette,
    const std::function<void(QImage& image, QPainter& layerPainter)>& draw)
{
    const Key key{.area = onDevicePixels(painter, area), .palette = palette, .pixelRatio = painterPixelRatio(painter)};
    if (m_key != key) {
        const QSize size = coveringSize(key.area.size() * key.pixelRatio);
        if (m_image.size() != size || m_image.isNull()) {
            m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        }
        m_image.setDevicePixelRatio(key.pixelRatio);
        m_image.fill(Qt::transparent);
        QPainter layerPainter(&m_image);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        // Moves the area's top left to the image's origin, so the callback can draw in the
        // painter's coordinates.
        layerPainter.translate(-key.area.topLeft());
        draw(m_image, layerPainter);
        layerPainter.end();
        m_key = key;
        ++m_builds;
    }
    painter.drawImage(key.area.topLeft(), m_image);
}

} // namespace stelvane
