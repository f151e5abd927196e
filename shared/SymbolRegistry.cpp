#include "shared/SymbolRegistry.h"

#include <QDir>
#include <QImage>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

Q_LOGGING_CATEGORY(lcSymbols, "global.orrowin.stelvane.mac.symbols")

namespace stelvane {

namespace {

const QString symbolDirectory = QStringLiteral(":/stelvane/symbols/");
const QString svgSuffix = QStringLiteral(".svg");
// Drawn for names the registry does not know; not one of the listed symbols.
const QString fallbackName = QStringLiteral("_fallback");

// About 8 MB of cached pixels.
constexpr qsizetype cacheCostLimit = 8 * 1024 * 1024;

// The side of the square image a symbol of `size` points is rendered into.
int pixelSide(qreal size, qreal devicePixelRatio)
{
    const qreal side = std::ceil(size * devicePixelRatio - 0.01);
    if (!std::isfinite(side) || side < 1) {
        return 1;
    }
    return side > 4096 ? 4096 : static_cast<int>(side);
}

// Black ink covers, white ink erases: the coverage left is alpha minus the (premultiplied)
// brightness. Every covered pixel takes `color`, scaled by its coverage.
void tint(QImage& image, const QColor& color)
{
    const QRgb premultiplied = color.rgba64().premultiplied().toArgb32();
    const int red = qRed(premultiplied);
    const int green = qGreen(premultiplied);
    const int blue = qBlue(premultiplied);
    const int alpha = qAlpha(premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int brightness = (qRed(pixel) + 2 * qGreen(pixel) + qBlue(pixel)) / 4;
            const int coverage = std::max(0, qAlpha(pixel) - brightness);
            line[x] = qRgba((red * coverage + 127) / 255, (green * coverage + 127) / 255, (blue * coverage + 127) / 255,
                (alpha * coverage + 127) / 255);
        }
    }
}

} // namespace

SymbolRegistry::SymbolRegistry()
    : m_pixmaps(cacheCostLimit)
{
}

SymbolRegistry::~SymbolRegistry() = default;

const QStringList& SymbolRegistry::names()
{
    static const QStringList list = [] {
        QStringList result;
        const QStringList files = QDir(symbolDirectory).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            if (!file.startsWith(QLatin1Char('_'))) {
                result.append(file.chopped(svgSuffix.size()));
            }
        }
        result.sort();
        return result;
    }();
    return list;
}

bool SymbolRegistry::contains(const QString& name) const
{
    static const QSet<QString> known(names().cbegin(), names().cend());
    return known.contains(name);
}

QString SymbolRegistry::resolvedName(const QString& name) const
{
    if (contains(name)) {
        return name;
    }
    ++m_fallbackCount;
    if (!m_reportedNames.contains(name)) {
        m_reportedNames.insert(name);
        qCWarning(lcSymbols) << "No symbol named" << name << "- drawing the fallback glyph";
    }
    return fallbackName;
}

QSvgRenderer* SymbolRegistry::renderer(const QString& name) const
{
    auto found = m_renderers.constFind(name);
    if (found == m_renderers.constEnd()) {
        auto renderer = std::make_shared<QSvgRenderer>(symbolDirectory + name + svgSuffix);
        if (!renderer->isValid()) {
            qCWarning(lcSymbols) << "Symbol" << name << "does not parse";
        }
        found = m_renderers.insert(name, std::move(renderer));
    }
    return found->get();
}

QPixmap SymbolRegistry::pixmap(const QString& name, qreal size, const QColor& color, qreal devicePixelRatio) const
{
    const QString drawn = resolvedName(name);
    // A size or ratio that is not a positive number draws one pixel at ratio 1, under one key.
    const qreal ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const qreal points = size > 0 && std::isfinite(size) ? size : 0.0;
    const Key key{drawn, points, color.rgba64(), ratio};
    if (const QPixmap* cached = m_pixmaps.object(key)) {
        return *cached;
    }
    const int side = pixelSide(points, ratio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer(drawn)->render(&painter, QRectF(0, 0, side, side));
    }
    tint(image, color);
    image.setDevicePixelRatio(ratio);
    auto* result = new QPixmap(QPixmap::fromImage(std::move(image)));
    const QPixmap copy = *result;
    m_pixmaps.insert(key, result, static_cast<qsizetype>(side) * side * 4);
    return copy;
}

void SymbolRegistry::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) const
{
    const qreal side = std::min(rect.width(), rect.height());
    if (!(side > 0)) {
        return;
    }
    // Rendered at the pixels the symbol will cover: the device's ratio times any scaling the
    // painter applies, so a scaled gallery render stays sharp.
    const QPaintDevice* device = painter.device();
    qreal scale = device != nullptr ? device->devicePixelRatioF() : 1.0;
    const qreal transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    if (std::isfinite(transformScale) && transformScale > 0) {
        scale *= transformScale;
    }
    const QPixmap image = pixmap(name, side, color, scale);
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.drawPixmap(target, image, QRectF(image.rect()));
}

} // namespace stelvane
