/*
 * Supplies the parts of a settings pane and the loop that joins its controls to the model. A pane
 * adds sections to the scrolling column, fills them with rows, and registers a handler for each
 * control. Each handler passes through `applyWrite`, which calls the model and then the pane's own
 * `refresh`; the model's settingsChanged signal leads to the same `refresh`. Layout runs beside
 * this: a resize or a layout request of the content measures the column again and decides whether
 * the scroll bar shows. The small widgets take their colours from the palette, either while
 * painting or on a palette change.
 */
#include "app/settings/SettingsForm.h"

#include "app/settings/FormStepper.h"
#include "app/settings/SettingsViewModel.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/TypeRamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr qreal panelRadius = 8;
constexpr int panelPadding = 10;
constexpr int rowSpacing = 8;
constexpr int sectionSpacing = 16;
constexpr int formMargin = 16;
constexpr int titleGap = 6;

} // namespace

// Works on a copy of the widget's palette, so the other roles keep their colours. Setting the role
// without a colour group covers active, inactive and disabled alike.
void followColour(QWidget& widget, QPalette::ColorRole role, DynamicColor color)
{
    const QColor resolved = color.resolved(widget.palette());
    if (widget.palette().color(role) != resolved) {
        QPalette own = widget.palette();
        own.setColor(role, resolved);
        widget.setPalette(own);
    }
}

void followSecondaryColour(QWidget& widget)
{
    followColour(widget, QPalette::WindowText, Color::secondaryLabel);
}

FormNote::FormNote(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    // QLabel would otherwise guess the format and could render text that looks like markup as rich
    // text.
    setTextFormat(Qt::PlainText);
    setFont(TypeRamp::font(TextStyle::footnote));
    // Sets the height-for-width flag in the size policy, so it comes after any policy change.
    setWordWrap(true);
    // The first colour has to be set here, since `changeEvent` acts only on later palette changes.
    followSecondaryColour(*this);
}

void FormNote::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        followSecondaryColour(*this);
    }
}

// The kit is kept by reference and used at every paint, so it must outlive the label.
SymbolLabel::SymbolLabel(const KitEnvironment& kit, QString symbol, DynamicColor color, int size, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_symbol(std::move(symbol))
    , m_color(color)
    , m_size(size)
{
    setFixedSize(size, size);
}

void SymbolLabel::setSymbol(const QString& symbol, DynamicColor color)
{
    // An unchanged symbol and colour cost no repaint, so callers may set them as often as they
    // like.
    if (symbol == m_symbol && color == m_color) {
        return;
    }
    m_symbol = symbol;
    m_color = color;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Resolved at paint time, so the symbol needs no palette handling of its own to follow a
    // change of scheme.
    QColor color = m_color.resolved(palette());
    if (!isEnabled()) {
        color = Color::withOpacity(color, 0.45);
    }
    m_kit.symbols().paint(painter, QRectF(rect()), m_symbol, color);
}

LinkButton::LinkButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(TypeRamp::font(TextStyle::footnote));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    // The 4 extra pixels are the 2 on each side that `paintEvent` takes off again before drawing
    // the title. A title 100 wide in a font 14 high asks for 104 × 18; change both places together
    // or the text is cut.
    const QFontMetrics metrics(font());
    // Room for the focus ring around the title.
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 4};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QColor color = isEnabled() ? palette().color(QPalette::Link) : Color::secondaryLabel.resolved(palette());
    painter.setPen(isDown() ? Color::withOpacity(color, 0.7) : color);
    painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, so the whole stroke lies inside the widget and is
        // not clipped at its edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

// Members are initialised in the order the class declares them, and `m_rows` is built on
// `m_panel`, so the panel must stay declared before the rows.
FormSection::FormSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_panel(new QWidget)
    , m_rows(new QVBoxLayout(m_panel))
{
    QVBoxLayout* column = m_column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(titleGap);
    auto* heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TypeRamp::font(TextStyle::headline));
    // Half the panel padding, 5 pixels; `addFooter` uses the same indent, which keeps title and
    // footer in line.
    heading->setContentsMargins(panelPadding / 2, 0, 0, 0);
    column->addWidget(heading);
    column->addWidget(m_panel);
    m_rows->setContentsMargins(panelPadding + 2, panelPadding, panelPadding + 2, panelPadding);
    m_rows->setSpacing(rowSpacing);
    setAccessibleName(title);
}

QWidget* FormSection::addLabelled(const QString& label, QWidget* control)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    text->setBuddy(control);
    control->setAccessibleName(label);
    line->addWidget(text);
    // The stretch takes the spare width and so pushes the control to the trailing edge.
    line->addStretch(1);
    line->addWidget(control);
    addRowWidget(row);
    return row;
}

QCheckBox* FormSection::addSwitch(const QString& title, const QString& name)
{
    auto* box = new QCheckBox(title);
    box->setObjectName(name);
    addRowWidget(box);
    return box;
}

FormNote* FormSection::addNote(const QString& text)
{
    return addRow(new FormNote(text));
}

FormNote* FormSection::addFooter(const QString& text)
{
    auto* footer = new FormNote(text);
    footer->setContentsMargins(panelPadding / 2, 0, panelPadding / 2, 0);
    // Goes into the outer column rather than the panel's rows, so it lies below the painted
    // background. Several footers stack in the order they are added.
    m_column->addWidget(footer);
    return footer;
}

void FormSection::addRowWidget(QWidget* row)
{
    m_rows->addWidget(row);
}

void FormSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The section paints the panel's background itself, behind the child widgets, using the
    // panel's geometry in its own coordinates. The half-pixel inset centres the 1-pixel outline on
    // whole pixels: a left edge at 0 becomes 0.5, and the line covers 0 to 1.
    const QRectF panel = QRectF(m_panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(panel, panelRadius, panelRadius);
    painter.fillPath(path, Color::materialBackground.resolved(palette()));
    painter.setPen(QPen(Color::separator.resolved(palette()), 1));
    painter.drawPath(path);
}

SettingsForm::SettingsForm(SettingsViewModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(&model)
{
    // The lambda calls the virtual `refresh` only when the signal arrives, so connecting here is
    // possible although the pane is not built yet.
    connect(&model, &SettingsViewModel::settingsChanged, this, [this] { refresh(); });
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("formContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(formMargin, formMargin, formMargin, formMargin);
    m_column->setSpacing(sectionSpacing);
    // This stretch must stay the last item of the column, because `addToColumn` counts on it.
    m_column->addStretch(1);
    // The layout is already in place, as QScrollArea requires. This call also installs the scroll
    // area as the content's event filter, which is what brings layout requests to `eventFilter`.
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns automatic background filling on for the content.
    content->setAutoFillBackground(false);
}

void SettingsForm::resizeEvent(QResizeEvent* event)
{
    // The policy is settled before the base class handles the resize, so that pass already works
    // with the right scroll bar.
    fitScrollBar();
    QScrollArea::resizeEvent(event);
}

bool SettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    // A row shown or hidden changes the column's height; its layout request comes first.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitScrollBar();
    }
    return QScrollArea::eventFilter(watched, event);
}

void SettingsForm::fitScrollBar()
{
    // Decided here rather than left to the scroll area, which keeps the bar of a size it saw
    // before the pane was laid out until a later turn of the event loop: a pane drawn at once
    // showed a bar over content that fits, or none over content that does not. The column is
    // measured at the width it has without the bar, so showing the bar never makes it fit.
    const QWidget* content = widget();
    if (!content) {
        return;
    }
    // The size the viewport would have with no scroll bars, whatever shows now, so the result does
    // not depend on the previous decision.
    const QSize room = maximumViewportSize();
    // Wrapped notes grow taller as the column narrows, so the height must be asked for at this
    // width; the size hint serves only content without such rows.
    const int height
        = content->hasHeightForWidth() ? content->heightForWidth(room.width()) : content->sizeHint().height();
    // With room for 460, a column of 620 shows the bar, while one of exactly 460 does not.
    setVerticalScrollBarPolicy(height > room.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

FormSection* SettingsForm::addSection(const QString& title)
{
    auto* section = new FormSection(title);
    // Before the closing stretch, so the sections stay at the top.
    addToColumn(section);
    return section;
}

void SettingsForm::setColumnSpacing(int margin, int spacing)
{
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(spacing);
}

void SettingsForm::addToColumn(QWidget* widget)
{
    // Inserts just before the closing stretch. With the stretch alone the count is 1 and the
    // widget goes to index 0; after two widgets the count is 3 and the next goes to index 2.
    m_column->insertWidget(m_column->count() - 1, widget);
}

SettingsViewModel* SettingsForm::liveModel() const
{
    // The QPointer turns null when the model is destroyed, so ask again for each use instead of
    // keeping the result.
    return m_model;
}

void SettingsForm::applyWrite(const std::function<void(SettingsViewModel&)>& change)
{
    // With the model gone, neither the change nor the refresh runs.
    if (m_model) {
        change(*m_model);
        refresh();
    }
}

void SettingsForm::onToggle(QAbstractButton* box, std::function<void(SettingsViewModel&, bool)> write)
{
    // clicked carries the state after the click. The inner lambda may capture by reference because
    // `applyWrite` runs it before returning.
    connect(box, &QAbstractButton::clicked, this,
        [this, write = std::move(write)](bool on) { applyWrite([&](SettingsViewModel& m) { write(m, on); }); });
}

void SettingsForm::onToggle(QAbstractButton* box, PlainSetting<bool> setting)
{
    onToggle(box, [setting](SettingsViewModel& m, bool on) { m.binding(setting).setValue(on); });
}

void SettingsForm::onPick(QComboBox* picker, std::function<void(SettingsViewModel&, const QVariant&)> write)
{
    // activated also fires when the user picks the entry already shown, so `write` can receive the
    // current value again. The picker is the sender, so it is alive whenever this lambda runs.
    connect(picker, &QComboBox::activated, this, [this, picker, write = std::move(write)](int index) {
        const QVariant value = picker->itemData(index);
        applyWrite([&](SettingsViewModel& m) { write(m, value); });
    });
}

void SettingsForm::onStep(FormStepper* stepper, std::function<void(SettingsViewModel&, int)> write)
{
    connect(stepper, &FormStepper::valueStepped, this,
        [this, write = std::move(write)](int value) { applyWrite([&](SettingsViewModel& m) { write(m, value); }); });
}

void SettingsForm::onPress(QAbstractButton* button, std::function<void(SettingsViewModel&)> action)
{
    // The checked flag of clicked is dropped, since a press has no state to pass on. The action is
    // still followed by a refresh.
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] { applyWrite(action); });
}

} // namespace stelvane
