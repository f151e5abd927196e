/*
 * Shows one past session as a row that behaves like a link. The constructor builds the parts
 * empty, and setSession() fills them with texts from the dashboard model, so it has to run before
 * the row is of use. A left click, Return, Enter and Space all end in activated() with the stored
 * session's id. Hover and focus change only what paintEvent() draws behind the parts.
 */
#include "app/screens/monitoring/RecentSessionRow.h"

#include "app/model/DurationFormat.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screens/monitoring/DashboardParts.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/ScoreRing.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int rowSpacing = 14;
constexpr int textSpacing = 3;
constexpr int verticalPadding = 10;
constexpr int horizontalPadding = 8;
constexpr qreal cornerRadius = 6;
constexpr qreal ringDiameter = 44;
constexpr qreal ringLineWidth = 5;

} // namespace

// The model is kept by reference and asked again for each session, so it must outlive the row.
RecentSessionRow::RecentSessionRow(const KitEnvironment& kit, const DashboardViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    // Focus by Tab or click is what lets the row receive the keys handled below.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Open this session"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Accessibility::describe(
        *this, {.name = {}, .value = {}, .hint = QStringLiteral("Opens the full session detail")}, QAccessible::Link);

    m_ring = new ScoreRing(kit, std::nullopt, QString(), ringDiameter, ringLineWidth);
    m_time = new LineLabel(kit, TypeRamp::font(TextStyle::subheadline, FontWeight::semibold), Color::primaryLabel);
    m_duration = new LineLabel(kit, TypeRamp::font(TextStyle::footnote), Color::secondaryLabel);
    m_nudges = new LineLabel(kit, TypeRamp::font(TextStyle::footnote), Color::secondaryLabel);
    m_nudges->setSymbol(QStringLiteral("bell.fill"));
    m_addedLoad = new LineLabel(kit, TypeRamp::font(TextStyle::caption, FontWeight::medium), Color::secondaryLabel);
    m_chevron = new LineLabel(kit, TypeRamp::font(TextStyle::caption, FontWeight::semibold), Color::tertiaryLabel);
    m_chevron->setSymbol(QStringLiteral("chevron.right"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    texts->addWidget(m_time);
    texts->addWidget(m_duration);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(rowSpacing);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    row->addLayout(texts);
    // Pushes the parts that follow to the right edge; a hidden one leaves no gap there.
    row->addStretch(1);
    for (QWidget* part : std::initializer_list<QWidget*>{m_nudges, m_addedLoad, m_chevron}) {
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    // The row takes the pointer and the keys; its parts only draw.
    for (QWidget* part : findChildren<QWidget*>()) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        part->setFocusPolicy(Qt::NoFocus);
    }
}

void RecentSessionRow::setSession(const PostureSession& session)
{
    // Kept for its id, which activated() sends later.
    m_session = session;
    m_ring->setScore(session.score());
    m_time->setText(m_model.sessionTimeText(session));
    m_duration->setText(formatDuration(session.totalDuration()));
    m_nudges->setText(QString::number(session.warningCount));
    // A session without nudges hides the bell along with the number, rather than showing 0.
    m_nudges->setVisible(session.warningCount >= 1);
    const std::optional<QString> added = m_model.sessionAddedLoadText(session);
    // No value clears the text as well as hiding the label, so nothing remains from a session
    // shown before.
    m_addedLoad->setText(added.value_or(QString()));
    m_addedLoad->setVisible(added.has_value());
    Accessibility::describe(*this,
        {.name = m_model.sessionAccessibilityLabel(session),
            .value = {},
            .hint = QStringLiteral("Opens the full session detail")},
        QAccessible::Link);
}

void RecentSessionRow::setHovering(bool hovering)
{
    if (m_hovering != hovering) {
        m_hovering = hovering;
        update();
    }
}

void RecentSessionRow::paintEvent(QPaintEvent*)
{
    // With neither hover nor focus there is nothing to draw here; the parts paint themselves.
    if (!m_hovering && !hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the outline inside the
    // row and on whole pixels. For a width of 300 the path runs from 0.5 to 299.5 and the line
    // covers 0 to 1 and 299 to 300.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(area, cornerRadius, cornerRadius);
    if (m_hovering) {
        QColor fill = Color::primaryLabel.resolved(palette());
        fill.setAlphaF(static_cast<float>(hoverOpacity));
        painter.fillPath(shape, fill);
    }
    // Drawn after the fill, so the outline stays on top when the row is both hovered and focused.
    if (hasFocus()) {
        painter.setPen(QPen(Color::accentTeal.resolved(palette()), 1));
        painter.drawPath(shape);
    }
}

void RecentSessionRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void RecentSessionRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void RecentSessionRow::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes back here.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RecentSessionRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the row, so pressing, dragging off and letting go cancels the
    // click: in a row 64 high, a release at y = 70 does not activate it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT activated(m_session.id);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RecentSessionRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT activated(m_session.id);
        return;
    default:
        // The base class leaves the key unaccepted, so it can travel on to the parent.
        QWidget::keyPressEvent(event);
    }
}

void RecentSessionRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The outline depends on hasFocus(), so gaining focus calls for a repaint.
    update();
}

void RecentSessionRow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // hasFocus() is false by now, so the repaint drops the outline and keeps only a hover fill.
    update();
}

} // namespace stelvane
