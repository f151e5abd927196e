#pragma once

#include <QCache>
#include <QColor>
#include <QHash>
#include <QHashFunctions>
#include <QPixmap>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace stelvane {

// The symbols the interface draws, by name ("figure.seated.side", "gearshape", ...). Each is a
// one-colour SVG on a 24 × 24 view box compiled in as a resource; black ink draws and white
// ink erases what lies under it, so the filled variants cut their inner marks out. The colour
// is applied when a symbol is drawn, so one drawing serves every colour and scheme.
//
// The composition root builds one registry and hands it to whatever draws symbols. It lives on
// the main thread: drawing fills a cache of pixmaps and counts unknown names.
class SymbolRegistry {
public:
    SymbolRegistry();
    ~SymbolRegistry();
    SymbolRegistry(const SymbolRegistry&) = delete;
    SymbolRegistry& operator=(const SymbolRegistry&) = delete;

    // Every symbol name drawn for the product, sorted.
    static const QStringList& names();
    bool contains(const QString& name) const;

    // Draws `name` in `color` fitted (square, centred) into `rect`, at the painter's device
    // pixel ratio; an unknown name draws the fallback glyph.
    void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) const;

    // The symbol as a square pixmap `size` device-independent pixels wide at `devicePixelRatio`,
    // cached per name, size, colour and scale. An unknown name gives the fallback glyph.
    QPixmap pixmap(const QString& name, qreal size, const QColor& color, qreal devicePixelRatio) const;

    // How many times an unknown name was drawn.
    int fallbackCount() const { return m_fallbackCount; }

private:
    struct Key {
        QString name;
        qreal size = 0;
        QRgba64 color;
        qreal devicePixelRatio = 1;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.name, key.size, key.color.toArgb32(), key.color.alpha(), key.devicePixelRatio);
        }
    };

    QSvgRenderer* renderer(const QString& name) const;
    QString resolvedName(const QString& name) const;

    mutable QHash<QString, std::shared_ptr<QSvgRenderer>> m_renderers;
    mutable QCache<Key, QPixmap> m_pixmaps;
    mutable QSet<QString> m_reportedNames;
    mutable int m_fallbackCount = 0;
};

} // namespace stelvane
