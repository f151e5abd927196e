#include "app/ui_kit/CardView.h"

#include "app/ui_kit/GlassSurface.h"
#include "app/ui_kit/KitGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace stelvane {

namespace {

constexpr int shadowRadius = 5;
constexpr int shadowOffsetY = 2;

// One pass of a running box average of half-width `radius` along each row of a `width` ×
// `height` image; edges count as empty.
void boxPassRows(
    std::vector<float>& values, std::vector<float>& scratch, qsizetype width, qsizetype height, qsizetype radius)
{
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (qsizetype y = 0; y < height; ++y) {
        float* row = values.data() + y * width;
        float sum = 0;
        for (qsizetype x = 0; x < std::min(radius, width); ++x) {
            sum += row[x];
        }
        for (qsizetype x = 0; x < width; ++x) {
            if (x + radius < width) {
                sum += row[x + radius];
            }
            scratch[static_cast<std::size_t>(x)] = sum * scale;
            if (x - radius >= 0) {
                sum -= row[x - radius];
            }
        }
        std::copy_n(scratch.begin(), width, row);
    }
}

// The same down every column, all columns at once row by row, so that memory is read in
// order; each column's sums are taken in the same order as a pass down it alone.
void boxPassColumns(
    std::vector<float>& values, std::vector<float>& result, qsizetype width, qsizetype height, qsizetype radius)
{
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    std::vector<float> sums(static_cast<std::size_t>(width), 0.0f);
    const auto row = [width](std::vector<float>& image, qsizetype y) { return image.data() + y * width; };
    for (qsizetype y = 0; y < std::min(radius, height); ++y) {
        const float* line = row(values, y);
        for (qsizetype x = 0; x < width; ++x) {
            sums[static_cast<std::size_t>(x)] += line[x];
        }
    }
    for (qsizetype y = 0; y < height; ++y) {
        const float* entering = y + radius < height ? row(values, y + radius) : nullptr;
        const float* leaving = y - radius >= 0 ? row(values, y - radius) : nullptr;
        float* out = row(result, y);
        for (qsizetype x = 0; x < width; ++x) {
            float& sum = sums[static_cast<std::size_t>(x)];
            if (entering) {
                sum += entering[x];
            }
            out[x] = sum * scale;
            if (leaving) {
                sum -= leaving[x];
            }
        }
    }
    values.swap(result);
}

// The half-width of each of the three box passes that come close to a Gaussian of this
// deviation; the three together reach three times as far.
qsizetype boxRadius(double sigma)
{
    const double boxWidth = std::sqrt(4 * sigma * sigma + 1);
    return std::clamp<qsizetype>(std::llround((boxWidth - 1) / 2), 1, 64);
}

void gaussianBlur(std::vector<float>& alpha, qsizetype width, qsizetype height, double sigma)
{
    const qsizetype radius = boxRadius(sigma);
    std::vector<float> scratch(static_cast<std::size_t>(width));
    std::vector<float> result(alpha.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxPassRows(alpha, scratch, width, height, radius);
        boxPassColumns(alpha, result, width, height, radius);
    }
}

// Whole device pixels covering `logical` points, within what an image can hold.
int devicePixels(qreal logical, qreal dpr)
{
    const qreal pixels = std::ceil(logical * dpr);
    return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 0.0, 8192.0)) : 0;
}

// A card's shadow in device pixels: a surface of `surface` with corners of `cornerRadius`,
// blurred with deviation `sigma` into `margin` on every side, and cut out where the surface
// lies, `offset` away from the shadow.
struct ShadowShape {
    QSizeF surface;
    qreal cornerRadius = 0;
    int margin = 0;
    double sigma = 1;
    QPointF offset;
};

QImage blurredShadow(const ShadowShape& shape, double opacity)
{
    const int width = devicePixels(shape.surface.width(), 1.0) + 2 * shape.margin;
    const int height = devicePixels(shape.surface.height(), 1.0) + 2 * shape.margin;
    const QRectF surface(QPointF(shape.margin, shape.margin), shape.surface);

    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(surface, shape.cornerRadius, shape.cornerRadius);
        painter.fillPath(path, QColor(0, 0, 0));
    }

    std::vector<float> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto at = [width](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    };
    for (int y = 0; y < height; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            alpha[at(x, y)] = static_cast<float>(line[x]) / 255.0f;
        }
    }
    gaussianBlur(alpha, width, height, shape.sigma);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto scale = static_cast<float>(opacity);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float value = std::clamp(alpha[at(x, y)] * scale, 0.0f, 1.0f);
            // The card's shadow is black, as the design names it.
            line[x] = qRgba(0, 0, 0, static_cast<int>(std::lround(value * 255.0f)));
        }
    }

    // Nothing of the shadow shows through the translucent surface above it.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    QPainterPath cutOut;
    cutOut.addRoundedRect(surface.translated(-shape.offset), shape.cornerRadius, shape.cornerRadius);
    painter.fillPath(cutOut, QColor(0, 0, 0));
    painter.end();
    return image;
}

// `part` with its column `column` repeated `extraColumns` more times and its row `row`
// `extraRows` more times.
QImage stretched(const QImage& part, int column, int extraColumns, int row, int extraRows)
{
    QImage image(part.width() + extraColumns, part.height() + extraRows, part.format());
    const auto pixelSize = static_cast<std::size_t>(part.depth() / 8);
    for (int y = 0; y < image.height(); ++y) {
        const int from = y < row ? y : std::max(row, y - extraRows);
        const auto* source = reinterpret_cast<const QRgb*>(part.constScanLine(from));
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::memcpy(line, source, static_cast<std::size_t>(column) * pixelSize);
        std::fill_n(line + column, extraColumns + 1, source[column]);
        std::memcpy(line + column + extraColumns + 1, source + column + 1,
            static_cast<std::size_t>(part.width() - column - 1) * pixelSize);
    }
    return image;
}

QImage renderShadow(QSizeF surface, qreal cornerRadius, qreal dpr)
{
    const CardShadow shadow = cardShadow(CardElevation::raised);
    const ShadowShape whole{
        .surface = surface * dpr,
        .cornerRadius = cornerRadius * dpr,
        .margin = devicePixels(shadow.radius, dpr),
        // A blur radius spans about two deviations.
        .sigma = shadow.radius * dpr / 2,
        .offset = QPointF(shadow.dx, shadow.dy) * dpr,
    };
    // Beyond the reach of its corners and of the blur, each row of the shadow repeats along
    // the straight edges, and so does each column: a large card's shadow is a small one's
    // with its middle row and column stretched, and only the small one is blurred.
    const int reach = devicePixels(cornerRadius + std::abs(shadow.dx) + std::abs(shadow.dy), dpr)
        + 3 * static_cast<int>(boxRadius(whole.sigma)) + 2;
    const auto excess
        = [reach](qreal length) { return std::max(0, static_cast<int>(std::floor(length)) - 2 * reach - 1); };
    const int extraColumns = excess(whole.surface.width());
    const int extraRows = excess(whole.surface.height());
    ShadowShape part = whole;
    part.surface -= QSizeF(extraColumns, extraRows);
    QImage image = blurredShadow(part, shadow.opacity);
    if (extraColumns > 0 || extraRows > 0) {
        image = stretched(image, image.width() / 2, extraColumns, image.height() / 2, extraRows);
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

} // namespace

CardShadow cardShadow(CardElevation elevation)
{
    if (elevation == CardElevation::flat) {
        return {};
    }
    return CardShadow{.opacity = 0.12, .radius = shadowRadius, .dx = 0, .dy = shadowOffsetY};
}

QMargins cardShadowMargins()
{
    return QMargins(shadowRadius, shadowRadius - shadowOffsetY, shadowRadius, shadowRadius + shadowOffsetY);
}

QRect cardSurfaceRect(const QRect& cardRect)
{
    return cardRect.marginsRemoved(cardShadowMargins());
}

QRect cardContentRect(const QRect& cardRect, int padding)
{
    return cardSurfaceRect(cardRect).marginsRemoved(QMargins(padding, padding, padding, padding));
}

QPixmap cardShadowPixmap(QSizeF surface, qreal cornerRadius, qreal devicePixelRatio, ColorScheme scheme)
{
    const QString key = QStringLiteral("stelvane/card-shadow/%1x%2/%3/%4/%5")
                            .arg(surface.width())
                            .arg(surface.height())
                            .arg(cornerRadius)
                            .arg(devicePixelRatio)
                            .arg(scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(renderShadow(surface, cornerRadius, devicePixelRatio));
        pixmap.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPixmap cardPixmap(QSize cardSize, const CardStyle& style, ColorScheme scheme, qreal devicePixelRatio)
{
    const GlassSurfaceLook look = glassSurfaceLook(style.tint, scheme);
    const QString key
        = QStringLiteral("stelvane/card/%1x%2/%3/%4/%5/%6/%7")
              .arg(cardSize.width())
              .arg(cardSize.height())
              .arg(style.cornerRadius)
              .arg(look.tintLayer ? look.tintLayer->name(QColor::HexArgb) : QStringLiteral("none"))
              .arg(style.elevation == CardElevation::raised ? QStringLiteral("raised") : QStringLiteral("flat"))
              .arg(devicePixelRatio)
              .arg(scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    const QSize devicePixelSize(
        devicePixels(cardSize.width(), devicePixelRatio), devicePixels(cardSize.height(), devicePixelRatio));
    const QRectF surface = cardSurfaceRect(QRect(QPoint(0, 0), cardSize));
    const CardShadow shadow = cardShadow(style.elevation);
    const QPointF shadowAt = surface.topLeft() - QPointF(shadow.radius, shadow.radius) + QPointF(shadow.dx, shadow.dy);
    QImage image;
    if (shadow.opacity > 0 && shadowAt * devicePixelRatio == QPointF(0, 0)) {
        // The shadow is the card's first layer and covers it from its corner, drawn over
        // nothing: when it fills the card exactly it is the card's image to paint on.
        image = renderShadow(surface.size(), style.cornerRadius, devicePixelRatio);
        if (image.size() != devicePixelSize) {
            image = QImage();
        }
    }
    const bool shadowDrawn = !image.isNull();
    if (!shadowDrawn) {
        image = QImage(devicePixelSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    {
        QPainter painter(&image);
        if (shadow.opacity > 0 && !shadowDrawn) {
            painter.drawPixmap(
                shadowAt, cardShadowPixmap(surface.size(), style.cornerRadius, devicePixelRatio, scheme));
        }
        paintGlassBackground(painter, surface, style.cornerRadius, look);
        paintGlassBorder(painter, surface, style.cornerRadius, look);
    }
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

CardView::CardView(QWidget* content, CardStyle style, QWidget* parent)
    : QWidget(parent)
    , m_style(std::move(style))
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    const QMargins padding(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    layout->setContentsMargins(cardShadowMargins() + padding);
    layout->setSpacing(0);
    if (m_content) {
        layout->addWidget(m_content);
    }
    setAttribute(Qt::WA_TranslucentBackground);
}

void CardView::setContent(QWidget* content)
{
    if (m_content || !content) {
        return;
    }
    m_content = content;
    layout()->addWidget(m_content);
}

void CardView::setTint(std::optional<DynamicColor> tint)
{
    if (m_style.tint != tint) {
        m_style.tint = tint;
        update();
    }
}

QRect CardView::surfaceRect() const
{
    return cardSurfaceRect(rect());
}

QRect CardView::contentRect() const
{
    return cardContentRect(rect(), m_style.padding);
}

void CardView::paint(QPainter* painter, const QRect& rect) const
{
    painter->drawPixmap(
        rect.topLeft(), cardPixmap(rect.size(), m_style, Color::schemeOf(palette()), painterPixelRatio(*painter)));
}

void CardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
