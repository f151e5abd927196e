#pragma once

#include "app/ui_kit/KitText.h"
#include "shared/TypeRamp.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

namespace stelvane {

class KitEnvironment;

// What an empty screen says: a large symbol, a title and a line of explanation.
struct ContentUnavailableContent {
    QString symbol;
    QString title;
    QString description;

    friend bool operator==(const ContentUnavailableContent&, const ContentUnavailableContent&) = default;
};

// How an empty state is set: the screens' default, or another size of the same arrangement.
struct ContentUnavailableStyle {
    qreal symbolSize = 44;
    qreal margin = 20; // around the texts, left and right
    qreal symbolGap = 12; // between the symbol and the title
    qreal titleGap = 6; // between the title and the description
    TextStyle titleStyle = TextStyle::title2;
    FontWeight titleWeight = FontWeight::bold;
    TextStyle descriptionStyle = TextStyle::body;
    std::optional<qreal> maximumTextWidth = std::nullopt; // the description wraps within it

    friend bool operator==(const ContentUnavailableStyle&, const ContentUnavailableStyle&) = default;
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

ContentUnavailableLayout contentUnavailableLayout(
    const ContentUnavailableContent& content, qreal width, const ContentUnavailableStyle& style = {});

// The state of a screen with nothing to show: the symbol in the secondary label colour, the
// title in bold and the description in the secondary style, all centred, the group centred
// vertically in the widget. One accessibility element reading the title and the description.
class ContentUnavailableView : public QWidget {
    Q_OBJECT
public:
    ContentUnavailableView(const KitEnvironment& kit, ContentUnavailableContent content, QWidget* parent = nullptr);
    ContentUnavailableView(const KitEnvironment& kit, ContentUnavailableContent content, ContentUnavailableStyle style,
        QWidget* parent = nullptr);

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
    ContentUnavailableStyle m_style;
};

} // namespace stelvane
