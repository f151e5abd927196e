/*
 * Runs the welcome flow: it holds the current step, moves it by button or Return, and records the
 * end in the settings store. Each move goes through setStep(), which takes a picture of the old
 * page, then updates the page, the indicator and the buttons together. The animation's values
 * drive the picture's opacity and take it away at the end. On the last step the forward button
 * leads to finish(), which saves before it calls out.
 */
#include "app/screens/monitoring/OnboardingView.h"

#include "app/foundation/Clock.h"
#include "app/screens/monitoring/OnboardingStepView.h"
#include "app/screens/monitoring/StepIndicator.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/TextButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int barPadding = 16;
constexpr int barSpacing = 12;
constexpr std::chrono::milliseconds stepChangeTime{200};

PrimaryButtonContent forwardContent(OnboardingStep step)
{
    // Follows the same condition as goForward(), so the title tells whether a click moves on or
    // finishes.
    return {.title = step == OnboardingStep::ready ? QStringLiteral("Get Started") : QStringLiteral("Next")};
}

} // namespace

// The step that is going, drawn over the one that came and fading out.
class OnboardingView::FadingSnapshot : public QWidget {
public:
    explicit FadingSnapshot(QWidget* parent)
        : QWidget(parent)
    {
        // The snapshot lies over the new step's controls and would otherwise catch their clicks
        // during the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    void start(QPixmap snapshot)
    {
        m_snapshot = std::move(snapshot);
        // The last fade left the opacity at 0, so each start has to set it back.
        m_opacity = 1;
        show();
        // The snapshot becomes a child before the layout adds the step view, which therefore
        // stacks above it until it is raised.
        raise();
    }

    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

    void stop()
    {
        hide();
        // Drops the picture, so its memory is not held between fades.
        m_snapshot = QPixmap();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The snapshot holds the window's background, so it hides what lies under it in step
        // with its opacity: the new step fades in as the old one fades out.
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_snapshot);
    }

private:
    QPixmap m_snapshot;
    qreal m_opacity = 1;
};

// Members are initialised in the order the header declares them. m_actions and m_step come before
// the child widgets, which may therefore use them; primeMotion is taken from m_actions because the
// parameter has been moved from by then.
OnboardingView::OnboardingView(const KitEnvironment& kit, Services services, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_store(services.store)
    , m_clock(services.clock)
    , m_actions(std::move(actions))
    , m_stepView(new OnboardingStepView(
          kit, services.settings, services.notifications, services.motionOrigin, m_actions.primeMotion))
    , m_indicator(new StepIndicator(m_step))
    , m_back(new TextButton(QStringLiteral("Back"), TextButtonStyle::plain))
    , m_forward(new PrimaryButton(kit, forwardContent(m_step)))
    , m_fading(new FadingSnapshot(this))
    , m_fade(new KitAnimation(&kit.reduceMotion(), this))
{
    setFixedSize(fixedSize);
    setAutoFillBackground(true);
    // The step's snapshot carries the background that hides the next step while it fades.
    m_stepView->setAutoFillBackground(true);
    m_back->setObjectName(QStringLiteral("back"));
    m_forward->setObjectName(QStringLiteral("forward"));
    m_indicator->setObjectName(QStringLiteral("stepIndicator"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(barPadding, barPadding, barPadding, barPadding);
    bar->setSpacing(barSpacing);
    bar->addWidget(m_indicator, 0, Qt::AlignVCenter);
    bar->addStretch();
    bar->addWidget(m_back, 0, Qt::AlignVCenter);
    bar->addWidget(m_forward, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_stepView, 1);
    column->addWidget(new KitDivider(1.0));
    column->addLayout(bar);

    // setStep() does not run for the first step, so "Back" is hidden here.
    m_back->hide();
    connect(m_back, &QAbstractButton::clicked, this, &OnboardingView::goBack);
    connect(m_forward, &QAbstractButton::clicked, this, &OnboardingView::goForward);
    connect(m_fade, &KitAnimation::valueChanged, this, [this](qreal progress) {
        // The opacity runs against the progress: at 0.25 the old step is drawn at 0.75, and at 1
        // it is removed.
        m_fading->setOpacity(1 - progress);
        if (progress >= 1) {
            m_fading->stop();
        }
    });
}

OnboardingView::~OnboardingView() = default;

void OnboardingView::goBack()
{
    // On the first step previous() returns the same step, and setStep() then does nothing.
    setStep(previous(m_step));
}

void OnboardingView::goForward()
{
    // next() stays on the last step, so finishing needs a branch of its own.
    if (m_step == OnboardingStep::ready) {
        finish();
    } else {
        setStep(next(m_step));
    }
}

void OnboardingView::setMenuBarOnlyAvailable(bool available)
{
    m_stepView->setMenuBarOnlyAvailable(available);
}

void OnboardingView::setSyncAvailable(bool available)
{
    m_stepView->setSyncAvailable(available);
}

void OnboardingView::finishTransition()
{
    m_fade->jumpToEnd();
}

bool OnboardingView::isTransitioning() const
{
    return m_fade->isRunning();
}

void OnboardingView::setStep(OnboardingStep step)
{
    if (m_step == step) {
        return;
    }
    // A view that is not on screen changes step without a fade.
    if (isVisible()) {
        m_fading->setGeometry(m_stepView->geometry());
        // The picture must be taken before the step view changes below, or it would show the new
        // step. It is also up before the animation starts, so a progress of 1 that comes at once
        // still removes it.
        m_fading->start(m_stepView->grab());
        m_fade->jumpTo(0);
        m_fade->animateTo(1, stepChangeTime, easeInOutCurve());
    }
    // Set before the step view changes, since that may run primeMotion, and step() then already
    // gives the new step.
    m_step = step;
    m_stepView->setStep(step);
    m_indicator->setCurrent(step);
    m_back->setVisible(step != OnboardingStep::welcome);
    m_forward->setContent(forwardContent(step));
}

void OnboardingView::finish()
{
    // Read at the end rather than kept from the start, so settings stored in the meantime are not
    // overwritten with old values.
    AppSettings settings = m_store.settings();
    settings.hasCompletedOnboarding = true;
    settings.noteFirstCalibration(m_clock.now());
    // Saved before the callbacks run, so they already find the flow completed.
    m_store.setSettings(settings);

    // Opening calibration may take the focus or even the window; the view may not see the end.
    const QPointer<OnboardingView> self(this);
    if (m_actions.finished) {
        m_actions.finished();
    }
    // The pointer is tested first because m_actions is gone if the view is.
    if (self && m_actions.dismiss) {
        m_actions.dismiss();
    }
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    // The forward button is the default button: Return moves on wherever the focus is, unless
    // a control took the key for itself.
    if (!clickDefaultButton(*event, *m_forward)) {
        QWidget::keyPressEvent(event);
    }
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The snapshot is in no layout, so it is kept over the step view by hand.
    m_fading->setGeometry(m_stepView->geometry());
}

} // namespace stelvane
