#pragma once

#include "shared/Color.h"
#include "widget/MacPostureEntry.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace stelvane {

class LocaleFormat;
class SymbolRegistry;

// The widget's sizes. Only small and medium are offered; any other family draws the small body.
enum class WidgetFamily { systemSmall, systemMedium, systemLarge };

// The family's size in device-independent pixels.
QSize widgetFamilySize(WidgetFamily family);

// One text of the widget, with the symbol drawn before it (none when empty).
struct WidgetText {
    QString text;
    QString symbol;
    QFont font;
    QColor color;
    int lineLimit = 0; // 0: as many lines as the text needs
    qreal minimumScaleFactor = 1.0; // a single line may shrink this far before it is cut

    friend bool operator==(const WidgetText&, const WidgetText&) = default;
};

// A title over a value, in the medium body's metrics column.
struct WidgetMetric {
    WidgetText title;
    WidgetText value;

    friend bool operator==(const WidgetMetric&, const WidgetMetric&) = default;
};

// Everything the widget shows for one entry, resolved for one family, scheme and locale.
struct MacPostureWidgetContent {
    bool medium = false; // the medium body; otherwise the small one
    bool isLive = false;
    QColor background;
    WidgetText header;
    WidgetText headline;
    WidgetText caption;
    // Small body: the neck-load line while live, else the streak line; absent when empty.
    std::optional<WidgetText> detail;
    // Medium body: the metrics column, then the rest-day note when the grace day was used.
    std::vector<WidgetMetric> metrics;
    std::optional<WidgetText> note;
    WidgetText status;

    friend bool operator==(const MacPostureWidgetContent&, const MacPostureWidgetContent&) = default;
};

// What the widget shows: a pure function of the entry, the family, the scheme and the locale
// (the locale only writes the neck load). The entry's date, not the wall clock, decides
// whether the session is live.
MacPostureWidgetContent macPostureWidgetContent(
    const MacPostureEntry& entry, WidgetFamily family, ColorScheme scheme, const LocaleFormat& locale);

// Draws the content into `rect`: the rounded background, then the small or the medium body.
void paintMacPostureWidget(
    QPainter& painter, const QRect& rect, const MacPostureWidgetContent& content, const SymbolRegistry& symbols);

// Draws the content of the entry it is given, at any size. As a window it can be dragged by
// any point, and a click that does not move it asks for the app. The registry must outlive the
// view.
class MacPostureWidgetView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kind = QStringLiteral("MacPostureWidget");

    MacPostureWidgetView(const SymbolRegistry& symbols, const QLocale& locale, QWidget* parent = nullptr);
    ~MacPostureWidgetView() override;

    const MacPostureEntry& entry() const { return m_entry; }
    void setEntry(const MacPostureEntry& entry);
    WidgetFamily family() const { return m_family; }
    void setFamily(WidgetFamily family);
    ColorScheme scheme() const { return m_scheme; }
    void setScheme(ColorScheme scheme);

    const MacPostureWidgetContent& content() const { return m_content; }

    QSize sizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    // A press and release on the window within the platform's drag distance: the user wants
    // the app, not a move.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    const SymbolRegistry& m_symbols;
    std::unique_ptr<LocaleFormat> m_locale;
    MacPostureEntry m_entry;
    WidgetFamily m_family = WidgetFamily::systemSmall;
    ColorScheme m_scheme = ColorScheme::light;
    MacPostureWidgetContent m_content;
    // Where the left button went down, until the pointer travels the drag distance or the
    // button is released.
    std::optional<QPoint> m_pressedAt;
    // The pointer's place on the window while it moves the window itself.
    std::optional<QPoint> m_dragOffset;
};

} // namespace stelvane
