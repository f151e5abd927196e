#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>
#include <optional>

namespace stelvane {

// A part of a picture kept in an image at the pixel ratio it is shown at and drawn from it
// while what it shows, where it lies, the palette and the ratio stay the same: a chart's bars
// or plot through a screenful of repaints. The layer lies on whole device pixels of the
// painter that shows it (where the painter only moves and scales), so showing it is the same
// as drawing its content in place.
class PaintLayer {
public:
    // The layer's image, drawn again by `draw` when the painter shows `area` (in its own
    // coordinates) elsewhere, at another ratio or in another palette than last time, or after
    // `clear`. `draw` gets a clear image and a painter on it in the area's coordinates.
    void paint(QPainter& painter, const QRectF& area, qint64 palette,
        const std::function<void(QImage& image, QPainter& layerPainter)>& draw);
    // Forgets the picture: the content changed.
    void clear() { m_key.reset(); }
    // How many times the layer was drawn.
    int builds() const { return m_builds; }

private:
    struct Key {
        QRectF area;
        qint64 palette = 0;
        qreal pixelRatio = 1;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<Key> m_key;
    QImage m_image;
    int m_builds = 0;
};

} // namespace stelvane
