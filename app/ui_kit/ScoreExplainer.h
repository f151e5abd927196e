#pragma once

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitPopup.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace stelvane {

class KitEnvironment;

// One of the three score bands as the explainer describes it.
struct ScoreExplainerBand {
    QString range; // "80% and up", "55–79%", "Under 55%"
    QString meaning;
    DynamicColor color = Color::secondaryLabel; // the band's colour from the shared rule

    friend bool operator==(const ScoreExplainerBand&, const ScoreExplainerBand&) = default;
};

// Good, fair, low, in the order they are listed.
std::vector<ScoreExplainerBand> scoreExplainerBands();
QString scoreExplainerTitle();
QString scoreExplainerParagraph();
// What a band row reads: its range and meaning together.
AccessibleText scoreExplainerRowText(const ScoreExplainerBand& band);

// Where the explainer's parts sit in a column `width` wide, from its top left: the title, the
// wrapped paragraph, and a row per band (dot, range, meaning), 12 apart; rows 4 apart.
struct ScoreExplainerLayout {
    struct Row {
        QRectF bounds;
        QRectF dot;
        QRectF range;
        QRectF meaning;
    };

    QSizeF size;
    QRectF title;
    QRectF paragraph;
    std::vector<Row> rows;
    WrappedText paragraphText;
    std::vector<WrappedText> meaningTexts;
};

ScoreExplainerLayout scoreExplainerLayout(qreal width);

// What the score measures and what its three colour bands mean. Its height follows its width
// (the paragraph wraps and is never cut); each band row is one accessibility element.
class ScoreExplainer : public QWidget {
    Q_OBJECT
public:
    explicit ScoreExplainer(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<AccessibleRegion*> m_regions; // title, paragraph, then one per band
};

// The popup that holds an explainer: 320 wide with 16 of padding, as tall as the text needs,
// closing on a click outside it.
class ScoreExplainerPopup : public KitPopup {
    Q_OBJECT
public:
    // `anchor` is the button that opens it: a press on it closes the popup without reopening.
    explicit ScoreExplainerPopup(QWidget* anchor);

    ScoreExplainer* explainer() const { return m_explainer; }

private:
    ScoreExplainer* m_explainer = nullptr;
};

// The popup's width and padding.
inline constexpr int scoreExplainerPopupWidth = 320;
inline constexpr int scoreExplainerPopupPadding = 16;

// "How your score works" with the info symbol, drawn like a link in the accent colour. A click
// opens the explainer below it; a second click, or one anywhere outside, closes it.
class ScoreExplainerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScoreExplainerButton(const KitEnvironment& kit, QWidget* parent = nullptr);
    ~ScoreExplainerButton() override;

    bool isPresented() const;
    void setPresented(bool presented);
    // The open popup, or null.
    ScoreExplainerPopup* popup() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    void presentedChanged(bool presented);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    QPointer<ScoreExplainerPopup> m_popup;
};

} // namespace stelvane
