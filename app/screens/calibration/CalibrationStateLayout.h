#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include <initializer_list>

namespace stelvane {

// A group of parts one above the other, `spacing` apart, as wide as the group.
QWidget* calibrationStack(int spacing, std::initializer_list<QWidget*> parts);

// The column every calibration state stands in: its parts centred across the width, `spacing`
// apart, padded 24 all round, the group centred from top to bottom. Short of height, the gaps
// give way first, down to a third of the spacing; its height for a width is with those least
// gaps, so a scroll area around it scrolls only after that.
class CalibrationStateLayout : public QVBoxLayout {
public:
    static constexpr int padding = 24;

    CalibrationStateLayout(QWidget* state, int spacing);

    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    // A part as wide as the column (texts that wrap, buttons that fill it).
    void addFull(QWidget* part);
    // A part at its own width, centred.
    void addCentred(QWidget* part);
    // Ends the column; call after the last part.
    void finish();

private:
    // Between the parts shown.
    int gapCount() const;

    int m_spacing = 0;
    int m_leastSpacing = 0;
};

} // namespace stelvane
