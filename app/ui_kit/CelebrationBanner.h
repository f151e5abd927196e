#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/Celebration.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitText.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace stelvane {

class KitEnvironment;

// One row of the banner, identified by its celebration's id.
struct CelebrationBannerRow {
    QString id;
    QString symbol;
    QString title;
    QString subtitle;

    friend bool operator==(const CelebrationBannerRow&, const CelebrationBannerRow&) = default;
};

// The rows in the order given; a badge's subtitle may name hours on `calendar`'s clock.
QList<CelebrationBannerRow> celebrationBannerRows(
    const QList<Celebration>& celebrations, Date now, const Calendar& calendar);

// Title and subtitle joined as one element reads them: "New badge: Comeback, ...".
AccessibleText celebrationRowAccessibleText(const CelebrationBannerRow& row);

// Where each row's parts lie in a banner widget `width` wide (room for the card's shadow
// included). Title and subtitle wrap rather than cut.
struct CelebrationBannerLayout {
    struct Row {
        QRectF frame = {}; // the whole row
        QRectF symbol = {};
        QPointF titleOrigin = {};
        WrappedText title = {};
        QPointF subtitleOrigin = {};
        WrappedText subtitle = {};
    };
    std::vector<Row> rows;
    QSizeF size;
};

CelebrationBannerLayout celebrationBannerLayout(const QList<CelebrationBannerRow>& rows, qreal width);

// What a finished session unlocked: a teal-tinted raised card with one row per celebration
// (symbol, title, subtitle), each one element for assistive technology. It shows whatever it is
// given, an empty card for an empty list; whether to show it is the host's choice. Its height
// follows its width.
class CelebrationBanner : public QWidget {
    Q_OBJECT
public:
    explicit CelebrationBanner(const KitEnvironment& kit, QWidget* parent = nullptr);

    const QList<CelebrationBannerRow>& rows() const { return m_rows; }
    void setCelebrations(const QList<Celebration>& celebrations, Date now, const Calendar& calendar);
    void setRows(const QList<CelebrationBannerRow>& rows);
    // The element that reads row `id`, if the banner shows it.
    const AccessibleRegion* rowElement(const QString& id) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRegions();

    const KitEnvironment& m_kit;
    QList<CelebrationBannerRow> m_rows;
    // One per row, in row order; a row shown again keeps its element.
    std::vector<AccessibleRegion*> m_regions;
};

} // namespace stelvane
