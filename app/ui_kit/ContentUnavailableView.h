#pragma once

#include "app/ui_kit/KitText.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace stelvane {

class KitEnvironment;

// What an empty screen says: a large symbol, a title and a line of explanation.
struct ContentUnavailableContent {
    QString symbol;
    QString title;
    QString description;

    friend bool operator==(const ContentUnavailableContent&, const ContentUnavailableContent&) = default;
};

// Where the parts of an empty state sit in a box `width` wide, from its top left: each part
// centred on the width, the description wrapped (never cut) to the width less the margins.
struct ContentUnavailableLayout {
    QSizeF size;
    QRectF symbol;
    QRectF title;
    QRectF description;
    WrappedText descriptionText;
};

ContentUnavailableLayout contentUnavailableLayout(const ContentUnavailableContent& content, qreal width);

// The state of a screen with nothing to show: the symbol in the secondary label colour, the
// title in bold and the description in the secondary style, all centred, the group centred
// vertically in the widget. One accessibility element reading the title and the description.
class ContentUnavailableView : public QWidget {
    Q_OBJECT
public:
    ContentUnavailableView(const KitEnvironment& kit, ContentUnavailableContent content, QWidget* parent = nullptr);

    const ContentUnavailableContent& content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    ContentUnavailableContent m_content;
};

} // namespace stelvane
