#pragma once

#include "app/ui_kit/Accessibility.h"
#include "shared/Color.h"

#include <QFont>
#include <QWidget>

#include <optional>

namespace stelvane {

class KitAnimation;
class KitEnvironment;

// What a score ring shows for a score.
struct ScoreRingLook {
    std::optional<int> shownValue = std::nullopt; // the score clamped to 0...100; none without a score
    qreal fraction = 0; // of the ring the arc covers: 0 for no score and for scores of 0 or less
    DynamicColor color = Color::secondaryLabel; // the score's band colour
    QString valueText = {}; // "88%", or an em dash without a score
    DynamicColor valueColor = Color::secondaryLabel; // primary with a score, secondary without
    QString accessibleValue = {}; // "88 percent" or "No score yet"

    friend bool operator==(const ScoreRingLook&, const ScoreRingLook&) = default;
};

ScoreRingLook scoreRingLook(std::optional<int> score);

// The ring's caption as drawn: upper-cased.
QString scoreRingCaption(const QString& label);

// The label verbatim (or `accessibleLabel` when the ring has one), "Posture score" when empty,
// and the look's spoken value.
AccessibleText scoreRingAccessibleText(
    std::optional<int> score, const QString& label, const std::optional<QString>& accessibleLabel = std::nullopt);

// "Posture score, Session", or "Posture score" for an empty context.
QString compactScoreRingLabel(const QString& context);

// The fonts at a diameter before any shrinking: the number at 0.26 of it, semibold; the
// caption caption-2 semibold with 1.2 of tracking.
QFont scoreRingNumberFont(qreal diameter);
QFont scoreRingCaptionFont();

// A posture score as a circular progress ring in its band colour with the number in its
// centre and an optional caption beneath. The arc starts at 12 o'clock and runs clockwise; a
// change of score eases the arc over 0.5 s, at once under reduce motion. The widget keeps half
// the line width of room around the diameter for the stroke that lies outside it.
class ScoreRing : public QWidget {
    Q_OBJECT
public:
    ScoreRing(const KitEnvironment& kit, std::optional<int> score, QString label = {}, qreal diameter = 120,
        qreal lineWidth = 12, QWidget* parent = nullptr);
    ~ScoreRing() override;

    // The small ring of the panels: diameter 56, line 6, no caption, and the accessibility
    // label "Posture score, <context>".
    static ScoreRing* compact(
        const KitEnvironment& kit, std::optional<int> score, const QString& context, QWidget* parent = nullptr);

    // The shared score-band rule: secondary without a score, green from 80, blue from 55, else
    // amber.
    static DynamicColor color(std::optional<int> score);

    std::optional<int> score() const { return m_score; }
    void setScore(std::optional<int> score);
    const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    // A compact ring's context, spoken as "Posture score, <context>".
    void setCompactContext(const QString& context);
    qreal diameter() const { return m_diameter; }
    qreal lineWidth() const { return m_lineWidth; }

    // Added to every colour the ring draws (−1...1; 0, the default, draws it as it is): the
    // summary's ring glows at 0.12.
    qreal brightness() const { return m_brightness; }
    void setBrightness(qreal amount);

    // The fraction drawn right now, part way through an easing.
    qreal shownFraction() const;
    // Ends a running easing at once (tests and the gallery).
    void finishTransition();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the ring centred in `rect`.
    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshAccessibility();
    // An easing step repaints once the arc's end moved half a device pixel, and at its end.
    void fractionMoved(qreal fraction);
    void paintRingAndText(QPainter* painter, const QRect& rect) const;

    const KitEnvironment& m_kit;
    std::optional<int> m_score;
    QString m_label;
    std::optional<QString> m_accessibleLabel;
    qreal m_diameter;
    qreal m_lineWidth;
    qreal m_brightness = 0;
    KitAnimation* m_fraction = nullptr;
    // The fraction the last paint drew.
    qreal m_paintedFraction = 0;
};

} // namespace stelvane
