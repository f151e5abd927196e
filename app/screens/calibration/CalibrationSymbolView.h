#pragma once

#include "shared/Color.h"

#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace stelvane {

class KitAnimation;
class KitEnvironment;

// The large symbol at the top of a calibration state, drawn 56 wide (the 48-point symbol size)
// in its colour, with the screen's three small effects: a new symbol replaces the old one
// (0.3 s: the old shrinks and fades as the new grows in), a pulse repeats while asked (the
// symbol dims to 0.4 and back every 1.6 s), and a bounce plays once when asked (0.5 s). None
// runs under reduce motion or while the view is hidden. The view keeps room for the bounce.
class CalibrationSymbolView : public QWidget {
    Q_OBJECT
public:
    static constexpr int symbolSize = 56;
    static constexpr int viewSize = 72;

    CalibrationSymbolView(const KitEnvironment& kit, QString symbol, DynamicColor color, QWidget* parent = nullptr);
    ~CalibrationSymbolView() override;

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool isPulsing() const { return m_pulsing; }
    void setPulsing(bool pulsing);
    void bounce();

    // An effect is under way (the pulse counts while it repeats).
    bool isAnimating() const;
    // Ends every effect at once, the pulse included (tests and the gallery).
    void finishEffects();

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool reducesMotion() const;
    // Runs the pulse while it is wanted and motion is allowed, else rests it at full strength.
    void followPulse();

    const KitEnvironment& m_kit;
    QString m_symbol;
    // The symbol being replaced, drawn while the replacement runs.
    QString m_previous;
    DynamicColor m_color;
    bool m_pulsing = false;
    KitAnimation* m_replace = nullptr;
    // Loops on its own; KitAnimation runs one way only.
    QVariantAnimation* m_pulse = nullptr;
    KitAnimation* m_bounce = nullptr;
};

} // namespace stelvane
