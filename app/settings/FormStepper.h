#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace stelvane {

// A whole-number stepper row: a label, an optional value text in the secondary colour, and
// "−" and "+" buttons that move the value by the step within the range. A button is disabled
// at its end of the range, and Up and Down do what the buttons do. valueStepped follows only
// the user's steps; setValue shows a value without a signal.
class FormStepper final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int minimum = 0;
        int maximum = 0;
        int step = 1;
        // The label's text for a value.
        std::function<QString(int value)> label;
        // The value text after the flexible space; none shows no value text.
        std::function<QString(int value)> valueText = {};
    };

    explicit FormStepper(Options options, QWidget* parent = nullptr);

    int value() const { return m_value; }
    // Shows `value` (kept within the range) as it stands; emits nothing.
    void setValue(qint64 value);

    QToolButton* decrementButton() const { return m_down; }
    QToolButton* incrementButton() const { return m_up; }
    QString labelText() const;
    QString valueText() const;

Q_SIGNALS:
    void valueStepped(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void stepBy(int steps);
    void display(int value);

    Options m_options;
    int m_value = 0;
    QLabel* m_label = nullptr;
    QLabel* m_valueLabel = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_up = nullptr;
};

} // namespace stelvane
