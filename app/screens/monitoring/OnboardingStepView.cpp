/*
 * Serves all five welcome steps with one set of widgets, refilling the texts and showing or hiding
 * the controls instead of building a page per step. A change of step is stored first, then
 * showStep() fills the page from it, and arrive() runs what entering the step sets off. The
 * switches hold no state of their own that counts: a click writes to the settings model, and
 * followSettings() reads the result back.
 */
#include "app/screens/monitoring/OnboardingStepView.h"

#include "app/screens/monitoring/NotificationPermissionControl.h"
#include "app/settings/SettingsViewModel.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ToggleSwitch.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int padding = 28;
constexpr int spacing = 22;
constexpr int textSpacing = 10;
constexpr int switchSpacing = 8;
constexpr qreal badgeOpacity = 0.15;
// The symbol as drawn at the 48-point symbol size.
constexpr qreal symbolSize = 56;

// Centres `widget` in a row of the column. A row with stretches on both sides, rather than an
// alignment, makes the column ask the wrapped texts for their height at the width they get,
// never more than their maximum.
void addCentred(QBoxLayout& column, QWidget* widget)
{
    // The row has no parent until the column takes it. A widget in it gets its parent once the
    // outermost layout belongs to a widget.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    column.addLayout(row);
}

} // namespace

// The step's symbol in the accent on a disc of the accent at 0.15.
class OnboardingStepView::StepBadge : public QWidget {
public:
    StepBadge(const KitEnvironment& kit, QWidget* parent)
        : QWidget(parent)
        , m_kit(kit)
    {
        // The badge has neither a layout nor a size hint, so without a fixed size the column would
        // have nothing to reserve room by.
        setFixedSize(badgeSize, badgeSize);
    }

    void setSymbol(const QString& symbol)
    {
        m_symbol = symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved on each paint, so the disc and the symbol follow the palette in force at that
        // moment.
        const QColor accent = Color::accentTeal.resolved(palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::withOpacity(accent, badgeOpacity));
        painter.drawEllipse(QRectF(rect()));
        // Centres the symbol's square: with a badge of 120 and a symbol of 56 it starts at (120 -
        // 56) / 2 = 32 and ends at 88 on both axes.
        const QRectF symbol((width() - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize);
        m_kit.symbols().paint(painter, symbol, m_symbol, accent);
    }

private:
    // Read on every paint, so it must outlive the badge.
    const KitEnvironment& m_kit;
    QString m_symbol;
};

OnboardingStepView::OnboardingStepView(const KitEnvironment& kit, SettingsViewModel& settings,
    NotificationProviding& notifications, HeadMotionOrigin motionOrigin, std::function<void()> primeMotion,
    QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_motionOrigin(std::move(motionOrigin))
    , m_primeMotion(std::move(primeMotion))
    , m_badge(new StepBadge(kit, nullptr))
    , m_title(new KitTextBlock(
          {}, TypeRamp::font(TextStyle::title, FontWeight::bold), Color::primaryLabel, Qt::AlignHCenter))
    , m_body(new KitTextBlock({}, TypeRamp::font(TextStyle::callout), Color::secondaryLabel, Qt::AlignHCenter))
    , m_hearNudge(new PrimaryButton(
          kit, {.title = QStringLiteral("Hear the nudge"), .symbol = QStringLiteral("speaker.wave.2.fill")}))
    , m_permission(new NotificationPermissionControl(kit, settings, notifications))
    , m_switches(new QWidget)
    , m_launchAtLogin(new ToggleSwitch(kit, QStringLiteral("Launch Stelvane at login")))
    , m_menuBarOnly(new ToggleSwitch(kit, QStringLiteral("Keep Stelvane in the tray only")))
{
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_body->setObjectName(QStringLiteral("stepBody"));
    // A maximum lets short texts stay narrower. In the 560-wide welcome view the padding leaves
    // 560 - 2 × 28 = 504, so 420 is the limit that applies.
    m_title->setMaximumWidth(textWidth);
    m_body->setMaximumWidth(textWidth);
    m_hearNudge->setObjectName(QStringLiteral("hearNudge"));
    m_hearNudge->setProminent(false);
    m_hearNudge->setToolTip(plainToolTip(QStringLiteral("Plays the gentle cue you'll hear during a session")));
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    m_menuBarOnly->setObjectName(QStringLiteral("menuBarOnly"));

    // Both switches sit in one holder, so showStep() shows or hides the pair with one call.
    m_switches->setFixedWidth(switchesWidth);
    auto* switches = new QVBoxLayout(m_switches);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(switchSpacing);
    switches->addWidget(m_launchAtLogin);
    switches->addWidget(m_menuBarOnly);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // This stretch and the one at the end centre the content vertically. Hidden controls take no
    // room, so the column centres anew for each step.
    column->addStretch();
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(textSpacing);
    addCentred(*text, m_title);
    addCentred(*text, m_body);
    column->addLayout(text);
    addCentred(*column, m_hearNudge);
    addCentred(*column, m_permission);
    addCentred(*column, m_switches);
    column->addStretch();

    connect(m_hearNudge, &QAbstractButton::clicked, this, [this] { m_settings.previewSound(); });
    // The model may refuse a switch (a login item that cannot be written), and an unchanged
    // value is not announced, so the switches are set back from the model after every click.
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, [this](bool on) {
        m_settings.setLaunchAtLogin(on);
        followSettings();
    });
    connect(m_menuBarOnly, &QAbstractButton::clicked, this, [this](bool on) {
        m_settings.setMenuBarOnlyMode(on);
        followSettings();
    });
    connect(&m_settings, &SettingsViewModel::settingsChanged, this, &OnboardingStepView::followSettings);
    // The signal tells only of later changes, so the switches take their first state here.
    followSettings();

    // The step is already welcome, so setStep() would return early; the first page is filled
    // directly.
    showStep();
    arrive();
}

void OnboardingStepView::setStep(OnboardingStep step)
{
    // Setting the same step again is not an arrival: without this return it would prime motion or
    // refresh the permission once more.
    if (m_step == step) {
        return;
    }
    // Stored before the two calls below, which both read it.
    m_step = step;
    showStep();
    arrive();
}

void OnboardingStepView::showStep()
{
    const OnboardingStepContent content
        = onboardingStepContent(m_step, {.motionOrigin = m_motionOrigin, .isSyncAvailable = m_syncAvailable});
    m_badge->setSymbol(content.symbol);
    m_title->setText(content.title);
    m_body->setText(content.body);
    // At most one of the three controls is visible; the welcome and privacy steps show none.
    m_hearNudge->setVisible(m_step == OnboardingStep::hardware);
    m_permission->setVisible(m_step == OnboardingStep::notifications);
    m_switches->setVisible(m_step == OnboardingStep::ready);
}

void OnboardingStepView::setMenuBarOnlyAvailable(bool available)
{
    m_menuBarOnly->setEnabled(available);
}

void OnboardingStepView::setSyncAvailable(bool available)
{
    if (m_syncAvailable != available) {
        m_syncAvailable = available;
        // Only the words are rebuilt. Calling arrive() here would prime motion again although the
        // user has not moved to another step.
        showStep();
    }
}

void OnboardingStepView::arrive()
{
    // An empty callback is allowed; the hardware step then sets nothing off.
    if (m_step == OnboardingStep::hardware && m_primeMotion) {
        m_primeMotion();
    } else if (m_step == OnboardingStep::notifications) {
        m_permission->refresh();
    }
}

void OnboardingStepView::followSettings()
{
    // setChecked() does not emit clicked, which the switches' handlers listen to, so setting them
    // here cannot write back to the model and loop.
    const AppSettings& settings = m_settings.settings();
    m_launchAtLogin->setChecked(settings.launchAtLoginEnabled);
    m_menuBarOnly->setChecked(settings.menuBarOnlyMode);
}

} // namespace stelvane
