/*
 * Shows where notification permission stands as one column: a button to ask for it or a coloured
 * status line, then a note, then a link to the desktop's settings. A pure function maps each
 * authorization state to the content for that column, and the widget only applies the result.
 * Control runs in a loop: a click or a refresh goes out to the settings model or the provider, and
 * the column changes when the provider signals a new status. No click handler touches the display
 * itself.
 */
#include "app/screens/monitoring/NotificationPermissionControl.h"

#include "app/services/NotificationProviding.h"
#include "app/settings/SettingsViewModel.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/TextButton.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int rowWidth = 380;
constexpr int spacing = 10;
constexpr qreal symbolGap = 6;

// Measuring and painting both take the font from here, so the width in the size hint matches the
// text that is drawn.
QFont statusFont()
{
    return TypeRamp::font(TextStyle::body, FontWeight::medium);
}

} // namespace

// Fields a case leaves out keep their defaults, so a state without a status hides the label and
// one without settingsLink hides the link. For example, notDetermined yields the button and a
// note, while denied yields a status, a note and the link.
NotificationPermissionContent notificationPermissionContent(NotificationAuthorization status)
{
    switch (status) {
    case NotificationAuthorization::notDetermined:
        return {.allowButton = true, .note = QStringLiteral("You can change this any time in Settings \u25B8 Alerts.")};
    case NotificationAuthorization::authorized:
        return {
            .status = NotificationPermissionContent::Status{QStringLiteral("checkmark.circle.fill"),
                QStringLiteral("Notifications are on"), Color::goodGreen},
            .note = QStringLiteral("You can fine-tune exactly which nudges you get in Settings \u25B8 Alerts."),
        };
    case NotificationAuthorization::denied:
        return {
            .status = NotificationPermissionContent::Status{QStringLiteral("bell.slash.fill"),
                QStringLiteral("Notifications are turned off"), Color::cautionOrange},
            .note = QStringLiteral("Stelvane will still watch your posture and play the gentle cue \u2014 it just "
                                   "can't send notifications."),
            .settingsLink = true,
        };
    // Leaves the switch for the return below, which gives a note alone: no button, status or link.
    case NotificationAuthorization::unavailable:
        break;
    }
    return {
        .note = QStringLiteral("Notifications aren't available: no notification service is running on this desktop.")};
}

// A symbol and a line of text in one colour, centred, read as one element.
class NotificationPermissionControl::StatusLabel : public QWidget {
public:
    StatusLabel(const KitEnvironment& kit, QWidget* parent)
        : QWidget(parent)
        , m_kit(kit)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        Accessibility::describe(*this, {}, QAccessible::StaticText);
    }

    void setStatus(const NotificationPermissionContent::Status& status)
    {
        m_status = status;
        Accessibility::describe(*this, {.name = status.text, .value = {}, .hint = {}}, QAccessible::StaticText);
        // The size hint depends on the text, so the layout has to ask for it again; the repaint is
        // requested separately because a new colour or symbol may leave the size unchanged.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(statusFont());
        return coveringSize(QSizeF(symbolSize() + symbolGap + metrics.horizontalAdvance(m_status.text),
            std::max(metrics.height(), symbolSize())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved at each paint against the current palette, so no stale colour is kept.
        const QColor color = m_status.color.resolved(palette());
        const QFontMetricsF metrics(statusFont());
        // Caps the text at the room left beside the symbol and gap, then centres the whole group.
        // With a width of 380 and text 150 wide, the group is 172, left is 104 and the text starts
        // at 126. With a width of 100, the text gets 78, left is 0 and the end is elided.
        const qreal textWidth = std::min(metrics.horizontalAdvance(m_status.text), width() - symbolSize() - symbolGap);
        const qreal left = (width() - (symbolSize() + symbolGap + textWidth)) / 2;
        const qreal centreY = height() / 2.0;
        m_kit.symbols().paint(
            painter, QRectF(left, centreY - symbolSize() / 2, symbolSize(), symbolSize()), m_status.symbol, color);
        painter.setFont(statusFont());
        painter.setPen(color);
        painter.drawText(QRectF(left + symbolSize() + symbolGap, 0, textWidth, height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(m_status.text, Qt::ElideRight, textWidth));
    }

private:
    static qreal symbolSize() { return 16; }

    const KitEnvironment& m_kit;
    NotificationPermissionContent::Status m_status{{}, {}, Color::primaryLabel};
};

NotificationPermissionControl::NotificationPermissionControl(
    const KitEnvironment& kit, SettingsViewModel& settings, NotificationProviding& notifications, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_notifications(notifications)
    , m_allow(new PrimaryButton(
          kit, {.title = QStringLiteral("Allow Notifications"), .symbol = QStringLiteral("bell.badge")}))
    , m_status(new StatusLabel(kit, nullptr))
    , m_note(new KitTextBlock({}, TypeRamp::font(TextStyle::footnote), Color::secondaryLabel, Qt::AlignHCenter))
    , m_settingsLink(new TextButton(QStringLiteral("Open Notification Settings"), TextButtonStyle::link))
{
    setMaximumWidth(rowWidth);
    m_allow->setObjectName(QStringLiteral("allowNotifications"));
    m_status->setObjectName(QStringLiteral("notificationStatus"));
    m_note->setObjectName(QStringLiteral("notificationNote"));
    m_settingsLink->setObjectName(QStringLiteral("openNotificationSettings"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(m_allow, 0, Qt::AlignHCenter);
    // Added without an alignment, unlike the buttons, so the label can take the column's full
    // width and centres its content when painting.
    column->addWidget(m_status);
    column->addWidget(m_note);
    column->addWidget(m_settingsLink, 0, Qt::AlignHCenter);

    // The model switches notifications on when the answer is yes; the row waits for the
    // provider's status rather than for the answer.
    connect(m_allow, &QAbstractButton::clicked, this, [this] { m_settings.requestNotificationAuthorization(); });
    connect(m_settingsLink, &QAbstractButton::clicked, this, [this] { m_notifications.openNotificationSettings(); });
    connect(&m_notifications, &NotificationProviding::authorizationStatusChanged, this,
        &NotificationPermissionControl::follow);
    // Runs after the layout has given the widgets a parent; showing one without a parent would
    // open it as a separate window.
    follow();
}

// Only asks for a new reading; the column changes through follow once the provider reports a
// change.
void NotificationPermissionControl::refresh()
{
    m_settings.refreshNotificationAuthorization();
}

void NotificationPermissionControl::follow()
{
    m_shown = m_notifications.authorizationStatus();
    const NotificationPermissionContent content = notificationPermissionContent(m_shown);
    m_allow->setVisible(content.allowButton);
    // Without a status the label keeps its previous text, which is not seen because the next step
    // hides it. Hidden widgets take no room in the column.
    if (content.status) {
        m_status->setStatus(*content.status);
    }
    m_status->setVisible(content.status.has_value());
    m_note->setText(content.note);
    m_settingsLink->setVisible(content.settingsLink);
}

} // namespace stelvane
