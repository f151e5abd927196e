/*
 * Turns the update checker's state into a card: each change signal leads to refresh, which derives
 * new content, shows or hides the widget, updates its child elements and starts or stops the
 * spinner. One layout function serves measuring, placing the children and painting, so the three
 * agree for a given width. The button is a child widget, while the texts, symbol and spinner are
 * painted by the card, with accessible regions laid over the texts and the spinner. A click
 * refreshes first and then calls the checker, whose signals bring the card up to date again.
 */
#include "app/update/UpdateBanner.h"

#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/LegibleInk.h"
#include "app/update/UpdateChecker.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace stelvane {

namespace {

using namespace std::chrono_literals;

constexpr qreal padding = 12;
constexpr qreal stackSpacing = 8;
constexpr qreal headerSpacing = 8;
constexpr qreal textSpacing = 1;
constexpr qreal cornerRadius = 8;
constexpr qreal fillOpacity = 0.12;
constexpr qreal symbolSize = 16;
constexpr qreal spinnerSize = 16;
constexpr int spinnerSpokes = 8;
// One turn takes 800 ms: eight spokes at 100 ms each.
constexpr auto spinnerStep = 100ms;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::callout, FontWeight::semibold);
}

QFont subtitleFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QFont captionFont()
{
    return TypeRamp::font(TextStyle::caption2);
}

// The small control size.
QFont controlFont()
{
    return TypeRamp::font(TextStyle::subheadline);
}

// Eight spokes, the one at `step` darkest and each one before it lighter.
void paintSpinner(QPainter& painter, const QRectF& frame, int step, const QColor& colour)
{
    const QPointF centre = frame.center();
    const qreal outer = frame.width() / 2;
    const qreal inner = outer * 0.45;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int spoke = 0; spoke < spinnerSpokes; ++spoke) {
        // Steps since the spoke was darkest, with the added count keeping the remainder from going
        // negative. At step 2, spoke 2 has age 0, spoke 1 has age 1 and spoke 3 has age 7. Opacity
        // falls evenly from the full colour at age 0 to a fifth of it at age 7.
        const int age = (step - spoke + spinnerSpokes) % spinnerSpokes;
        QColor ink = colour;
        ink.setAlphaF(static_cast<float>(colour.alphaF() * (1.0 - 0.8 * age / (spinnerSpokes - 1))));
        painter.setPen(QPen(ink, outer * 0.28, Qt::SolidLine, Qt::RoundCap));
        // The quarter turn taken off puts spoke 0 at the top; as y grows downwards, higher spokes
        // follow clockwise.
        const qreal angle = 2 * std::numbers::pi * spoke / spinnerSpokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The round cap reaches half the pen width, 0.14 of the radius, past the line's end, so
        // the line stops that much short to stay inside the frame.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - outer * 0.14));
    }
    painter.restore();
}

} // namespace

// Stacks the parts from the top down, with `top` as the running edge. At width 300 the inner width
// is 276, the header text starts at 36 and is 252 wide, and the caption uses the full 276. Widths
// handed to the text wrapping never fall below 1, even in a banner narrower than its padding.
UpdateBannerLayout updateBannerLayout(const UpdateBannerContent& content, qreal width, QSizeF actionSize)
{
    UpdateBannerLayout layout;
    const qreal inner = std::max<qreal>(1, width - 2 * padding);
    const qreal textLeft = padding + symbolSize + headerSpacing;
    const qreal textWidth = std::max<qreal>(1, inner - symbolSize - headerSpacing);

    qreal top = padding;
    layout.symbol = QRectF(padding, top, symbolSize, symbolSize);
    layout.title = WrappedText(content.title, titleFont(), textWidth);
    layout.titleOrigin = QPointF(textLeft, top);
    qreal textHeight = layout.title.size().height();
    if (content.subtitle) {
        layout.subtitle = WrappedText(
            *content.subtitle, subtitleFont(), textWidth, Qt::AlignLeft, UpdateBannerLayout::subtitleLines);
        layout.subtitleOrigin = QPointF(textLeft, top + textHeight + textSpacing);
        textHeight += textSpacing + layout.subtitle.size().height();
    }
    layout.header = QRectF(textLeft, top, textWidth, textHeight);
    // The symbol and the text stand side by side, so the row is as tall as the taller of the two.
    top += std::max(symbolSize, textHeight) + stackSpacing;

    layout.action = QRectF(QPointF(padding, top), actionSize);
    top += actionSize.height();

    if (content.caption) {
        // The gap belongs to the caption: without one, only the bottom padding follows the action.
        top += stackSpacing;
        layout.caption = WrappedText(*content.caption, captionFont(), inner);
        layout.captionOrigin = QPointF(padding, top);
        layout.captionFrame = QRectF(layout.captionOrigin, QSizeF(inner, layout.caption.size().height()));
        top += layout.caption.size().height();
    }
    layout.size = QSizeF(width, top + padding);
    return layout;
}

UpdateBanner::UpdateBanner(const KitEnvironment& kit, UpdateChecker& updates, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_updates(&updates)
    , m_button(new QPushButton(this))
    , m_header(new AccessibleRegion({}, QAccessible::StaticText, this))
    , m_busy(new AccessibleRegion({}, QAccessible::ProgressBar, this))
    , m_caption(new AccessibleRegion({}, QAccessible::StaticText, this))
    , m_spin(new QTimer(this))
{
    setObjectName(QStringLiteral("updateBanner"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Described before its title is set, which may already ask for its element.
    Accessibility::describe(*m_button, {}, QAccessible::Button);
    m_button->setObjectName(QStringLiteral("updateBannerAction"));
    m_button->setFont(controlFont());
    m_button->setAutoDefault(false);
    m_busy->setObjectName(QStringLiteral("updateBannerBusy"));
    connect(m_button, &QPushButton::clicked, this, &UpdateBanner::runAction);
    m_spin->setInterval(spinnerStep);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinStep = (m_spinStep + 1) % spinnerSpokes;
        // Reading the content without a check relies on followSpinner, which stops the timer as
        // soon as the card is not busy. Only the spinner's frame is repainted.
        update(updateBannerLayout(*m_content, width(), actionSize()).action.toAlignedRect());
    });

    const auto follow = [this](auto signal) { connect(&*m_updates, signal, this, &UpdateBanner::refresh); };
    follow(&UpdateChecker::availableChanged);
    follow(&UpdateChecker::installedVersionChanged);
    follow(&UpdateChecker::phaseChanged);
    follow(&UpdateChecker::messageChanged);
    // Queued, so that refresh runs after the checker is gone, when the QPointer reads null and the
    // card goes away.
    connect(&updates, &QObject::destroyed, this, &UpdateBanner::refresh, Qt::QueuedConnection);

    // With nothing to show, the first refresh finds the content unchanged and returns early, so
    // the hidden state has to be set here. Being explicit, it also keeps a parent's show from
    // revealing an empty card.
    setHidden(true);
    refresh();
}

UpdateBanner::~UpdateBanner() = default;

void UpdateBanner::refresh()
{
    std::optional<UpdateBannerContent> content
        = m_updates ? updateBannerContent(UpdateBannerState::of(*m_updates)) : std::nullopt;
    // Several signals may arrive for one change; those that leave the content equal cause no
    // relayout and no contentChanged.
    if (content == m_content) {
        return;
    }
    // Stored before show, because showEvent calls refresh again; that inner call then normally
    // finds equal content and returns instead of repeating the work.
    m_content = std::move(content);
    // A banner without a parent would show as a window of its own; its owner shows it.
    if (!m_content) {
        hide();
    } else if (parentWidget()) {
        show();
    }
    if (m_content) {
        const bool busy = m_content->action == UpdateBannerAction::busy;
        // The title as it stands: a single & would mark a mnemonic.
        const QString title = QString(m_content->actionTitle).replace(u'&', QStringLiteral("&&"));
        if (m_button->text() != title) {
            m_button->setText(title);
        }
        Accessibility::describe(*m_button, m_content->actionAccessibility, QAccessible::Button);
        // The button and the busy element share one place in the layout, so exactly one of them is
        // unhidden.
        m_button->setHidden(busy);
        m_busy->setText(busy ? m_content->actionAccessibility : AccessibleText{});
        m_busy->setHidden(!busy);
        // A title "A" with a subtitle "B" is read as "A, B".
        const QString header
            = m_content->subtitle ? m_content->title + QStringLiteral(", ") + *m_content->subtitle : m_content->title;
        m_header->setText({.name = header});
        m_caption->setText({.name = m_content->caption.value_or(QString())});
        m_caption->setHidden(!m_content->caption);
    }
    followSpinner();
    // Comes after the button's text is set, since its size hint feeds the layout. contentChanged
    // goes out last, so a host that measures the card in its slot gets the new height.
    place();
    updateGeometry();
    update();
    Q_EMIT contentChanged();
}

QPushButton* UpdateBanner::actionButton() const
{
    return m_content && m_content->action != UpdateBannerAction::busy ? m_button : nullptr;
}

AccessibleRegion* UpdateBanner::busyIndicator() const
{
    return m_content && m_content->action == UpdateBannerAction::busy ? m_busy : nullptr;
}

void UpdateBanner::runAction()
{
    // What the card offers now, not what it offered when it was drawn.
    refresh();
    // The refresh above may have found the checker gone or nothing left to offer.
    if (!m_updates || !m_content) {
        return;
    }
    // The calls below can emit signals that replace m_content through refresh, so each case
    // returns without reading it again.
    UpdateChecker& updates = *m_updates;
    switch (m_content->action) {
    case UpdateBannerAction::downloadAndInstall:
        updates.downloadAndInstall();
        return;
    case UpdateBannerAction::getTheUpdate:
        if (const auto page = UpdateManifest::downloadPage(updates.available(), updates.endpoint())) {
            updates.open(*page);
        }
        return;
    case UpdateBannerAction::restart:
        // The restart goes ahead only while the checker still reports an installed version.
        if (updates.installedVersion()) {
            updates.relaunch();
        }
        return;
    case UpdateBannerAction::busy:
        return;
    }
}

// Depends on the content and on the button's current text, so a layout computed before refresh has
// updated both would be stale.
QSizeF UpdateBanner::actionSize() const
{
    if (m_content && m_content->action == UpdateBannerAction::busy) {
        return {spinnerSize, spinnerSize};
    }
    return m_button->sizeHint();
}

int UpdateBanner::heightForWidth(int width) const
{
    // Without content the height is 0, so the card asks for no space.
    return m_content ? coveringPixels(updateBannerLayout(*m_content, width, actionSize()).size.height()) : 0;
}

QSize UpdateBanner::sizeHint() const
{
    constexpr int preferredWidth = 300;
    return {preferredWidth, heightForWidth(preferredWidth)};
}

QSize UpdateBanner::minimumSizeHint() const
{
    constexpr int narrowest = 200;
    return {narrowest, heightForWidth(narrowest)};
}

// Needed after a change of content and after a resize, because the width decides how the texts
// wrap and so where everything below them lies. Frames are widened outwards to whole pixels.
void UpdateBanner::place()
{
    if (!m_content) {
        return;
    }
    const UpdateBannerLayout layout = updateBannerLayout(*m_content, width(), actionSize());
    m_header->setGeometry(layout.header.toAlignedRect());
    m_button->setGeometry(layout.action.toAlignedRect());
    m_busy->setGeometry(layout.action.toAlignedRect());
    m_caption->setGeometry(layout.captionFrame.toAlignedRect());
}

// Must run whenever the content or the visibility changes. With reduced motion on, the spinner is
// still painted but stands at its last step.
void UpdateBanner::followSpinner()
{
    const bool spinning
        = isVisible() && m_content && m_content->action == UpdateBannerAction::busy && !m_kit.reduceMotion().isOn();
    // A running timer is left alone, as starting it again would restart its interval and delay the
    // next step.
    if (spinning && !m_spin->isActive()) {
        m_spin->start();
    } else if (!spinning) {
        m_spin->stop();
    }
}

UpdateBannerColors updateBannerColors(ColorScheme scheme)
{
    const QColor fill = Color::withOpacity(Color::accentTeal.resolved(scheme), fillOpacity);
    // Both inks are worked out against this same fill, so a change to the fill carries over to the
    // texts.
    return UpdateBannerColors{.fill = fill,
        .title = legibleInk(Color::primaryLabel.resolved(scheme), {fill}, scheme),
        .secondary = legibleInk(Color::secondaryLabel.resolved(scheme), {fill}, scheme)};
}

// Lays the card out afresh for the width of rect and draws it from rect's top left corner. The
// button is not drawn here. It matches the children's frames when rect is the widget's own, as in
// paintEvent.
void UpdateBanner::paint(QPainter* painter, const QRect& rect) const
{
    if (!m_content) {
        return;
    }
    const UpdateBannerLayout layout = updateBannerLayout(*m_content, rect.width(), actionSize());
    const ColorScheme scheme = Color::schemeOf(palette());
    const QColor teal = Color::accentTeal.resolved(scheme);
    const UpdateBannerColors colors = updateBannerColors(scheme);

    painter->save();
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    QPainterPath card;
    // The card is as tall as its content, not as rect, so extra height below it stays unpainted.
    card.addRoundedRect(QRectF(QPointF(0, 0), layout.size), cornerRadius, cornerRadius);
    painter->fillPath(card, colors.fill);

    m_kit.symbols().paint(*painter, layout.symbol, QStringLiteral("arrow.down.circle.fill"), teal);
    painter->setPen(colors.title);
    layout.title.draw(*painter, layout.titleOrigin);
    const QColor secondary = colors.secondary;
    painter->setPen(secondary);
    layout.subtitle.draw(*painter, layout.subtitleOrigin);
    layout.caption.draw(*painter, layout.captionOrigin);
    if (m_content->action == UpdateBannerAction::busy) {
        paintSpinner(*painter, layout.action, m_spinStep, secondary);
    }
    painter->restore();
}

// setParent hides a widget, and refresh holds back show while there is no parent. With the content
// unchanged, a later refresh would return before reaching show, so the new parent has to be
// handled here.
bool UpdateBanner::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Placed in a parent after it had something to show.
    if (event->type() == QEvent::ParentChange && m_content && parentWidget()) {
        show();
    }
    return handled;
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void UpdateBanner::resizeEvent(QResizeEvent*)
{
    place();
}

void UpdateBanner::showEvent(QShowEvent*)
{
    // Whether a session runs may have changed while it was out of sight.
    refresh();
    // refresh returns early when the content is unchanged, yet a busy card that has just become
    // visible still needs its timer started.
    followSpinner();
}

void UpdateBanner::hideEvent(QHideEvent*)
{
    // A card that has been hidden no longer counts as visible, so this stops the timer.
    followSpinner();
}

} // namespace stelvane
