/*
 * A form row that shows a number and steps it within a range. Buttons and arrow keys meet in
 * stepBy(), which reports the change with valueStepped; setValue() goes directly to display() and
 * reports nothing, so a form can load values without echoing them back.
 */
#include "app/settings/FormStepper.h"

#include "app/settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace stelvane {

// `options` is moved from, so the later code reads m_options. `label` must be set, as display()
// calls it unchecked; `valueText` may be empty.
FormStepper::FormStepper(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_value(m_options.minimum)
    , m_label(new QLabel)
    , m_down(new QToolButton)
    , m_up(new QToolButton)
{
    // A step of 0 would make the buttons dead, and a negative one would swap their directions.
    m_options.step = std::max(m_options.step, 1);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    m_label->setTextFormat(Qt::PlainText);
    line->addWidget(m_label);
    line->addStretch(1);
    if (m_options.valueText) {
        // A secondary text in the body size, on one line.
        m_valueLabel = new FormNote;
        m_valueLabel->setWordWrap(false);
        m_valueLabel->setFont(m_label->font());
        line->addWidget(m_valueLabel);
    }
    line->addSpacing(4);
    m_down->setText(QStringLiteral("\u2212"));
    m_up->setText(QStringLiteral("+"));
    for (QToolButton* button : {m_down, m_up}) {
        // Holding a button repeats its click. Neither button takes focus, so the whole row is one
        // tab stop and receives the arrow keys.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(24, 22);
        line->addWidget(button);
    }
    line->setSpacing(2);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    display(m_value);
}

// Clamps before narrowing: cast first, 4294967301 would wrap to 5.
void FormStepper::setValue(qint64 value)
{
    display(static_cast<int>(std::clamp<qint64>(value, m_options.minimum, m_options.maximum)));
}

QString FormStepper::labelText() const
{
    return m_label->text();
}

QString FormStepper::valueText() const
{
    return m_valueLabel ? m_valueLabel->text() : QString();
}

// Arrow keys are consumed even at a limit; other keys go to the base class.
void FormStepper::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QWidget::keyPressEvent(event);
}

// With a maximum of 90 and a step of 5, 88 goes to 90, not 93; another step up emits nothing. The
// value is displayed before the signal, so listeners already see the new one.
void FormStepper::stepBy(int steps)
{
    const int next = std::clamp(m_value + steps * m_options.step, m_options.minimum, m_options.maximum);
    if (next == m_value) {
        return;
    }
    display(next);
    Q_EMIT valueStepped(next);
}

// Expects a value already in range.
void FormStepper::display(int value)
{
    m_value = value;
    const QString label = m_options.label(value);
    m_label->setText(label);
    if (m_valueLabel) {
        m_valueLabel->setText(m_options.valueText(value));
    }
    m_down->setEnabled(value > m_options.minimum);
    m_up->setEnabled(value < m_options.maximum);
    // Joins label and value for screen readers, as in "Repeat nudge every 10s".
    const QString spoken = m_valueLabel ? label + u' ' + m_valueLabel->text() : label;
    setAccessibleName(spoken);
    m_down->setAccessibleName(QStringLiteral("Decrease"));
    m_up->setAccessibleName(QStringLiteral("Increase"));
}

} // namespace stelvane
