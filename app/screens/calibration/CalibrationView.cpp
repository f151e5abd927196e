/*
 * Keeps three state pages in a stack and lets the model decide which one is on top. Each change
 * signal runs `showModel`, which refreshes all three pages and then picks one, so a page is up to
 * date before it appears. Separately, the show and hide events open and close the model's
 * calibration, with `m_open` pairing each `begin` with one `end`.
 */
#include "app/screens/calibration/CalibrationView.h"

#include "app/screen_models/CalibrationViewModel.h"
#include "app/screens/calibration/CalibratingState.h"
#include "app/screens/calibration/CalibrationSuccessState.h"
#include "app/screens/calibration/CalibrationSymbolView.h"
#include "app/screens/calibration/CalibrationUnavailableState.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/TextButton.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int barPadding = 16;

} // namespace

// `m_actions` is declared before `m_unavailable`, so it is already filled when that page copies
// its callback from it; the `actions` parameter has been moved from by then.
CalibrationView::CalibrationView(
    const KitEnvironment& kit, CalibrationViewModel& model, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_actions(std::move(actions))
    , m_pages(new QStackedWidget)
    , m_calibrating(new CalibratingState(kit, model))
    , m_success(new CalibrationSuccessState(kit, model))
    , m_unavailable(new CalibrationUnavailableState(kit, m_actions.openMotionPrivacySettings,
          [model = QPointer(&model)] {
              // QPointer turns null when the model is destroyed, and a late click then does
              // nothing.
              if (model) {
                  model->refreshAvailability();
              }
          }))
    , m_cancel(new TextButton(QStringLiteral("Cancel"), TextButtonStyle::plain))
    , m_done(new PrimaryButton(kit, {.title = QStringLiteral("Done")}))
{
    setObjectName(QStringLiteral("calibrationView"));
    setMinimumSize(minimumContentSize);
    m_cancel->setObjectName(QStringLiteral("cancelCapture"));
    m_done->setObjectName(QStringLiteral("done"));
    m_pages->addWidget(m_calibrating);
    m_pages->addWidget(m_success);
    m_pages->addWidget(m_unavailable);

    // A state taller than the window (a long failure message at the smallest size) scrolls
    // rather than being cut.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_pages->setAutoFillBackground(false);
    scroll->setWidget(m_pages);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(barPadding, barPadding, barPadding, barPadding);
    bar->addWidget(m_cancel);
    bar->addStretch();
    bar->addWidget(m_done);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(new KitDivider(1));
    column->addLayout(bar);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->resetCapture();
        }
    });
    connect(m_done, &QAbstractButton::clicked, this, [this] {
        if (m_actions.dismiss) {
            m_actions.dismiss();
        }
    });
    connect(&model, &CalibrationViewModel::changed, this, &CalibrationView::showModel);
    // Fills the pages at once instead of waiting for the first signal. `m_state` and
    // `m_captureTarget` are still empty here, so the first showing counts as neither an arrival
    // nor a new target and nothing bounces.
    showModel();
}

CalibrationView::~CalibrationView()
{
    // Needed for a view deleted while shown: once the base destructor runs, this class's
    // `hideEvent` is no longer reached. After an ordinary hide it finds `m_open` false and does
    // nothing.
    endCalibration();
}

void CalibrationView::showModel()
{
    if (!m_model) {
        return;
    }
    const CalibrationViewModel& model = *m_model;
    m_calibrating->showModel();
    m_success->showModel();
    m_unavailable->setMessage(model.guidanceText().value_or(QString()));
    m_cancel->setVisible(model.phase() == CalibrationViewModel::Phase::capturing);

    const CalibrationScreenState state = calibrationScreenState(model);
    const bool arrives = m_state && *m_state != state;
    m_state = state;
    const bool newTarget = m_captureTarget && *m_captureTarget != model.captureTarget();
    m_captureTarget = model.captureTarget();
    switch (state) {
    case CalibrationScreenState::calibrating:
        m_pages->setCurrentWidget(m_calibrating);
        break;
    case CalibrationScreenState::success:
        // The page must be current before the bounce, since a page that isn't on top is hidden and
        // `bounce` returns at once for a hidden symbol.
        m_pages->setCurrentWidget(m_success);
        // On each arrival, and whenever the position it names changes.
        if (arrives || newTarget) {
            m_success->symbol().bounce();
        }
        break;
    case CalibrationScreenState::unavailable:
        m_pages->setCurrentWidget(m_unavailable);
        break;
    }
}

void CalibrationView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_model && !m_open && !event->spontaneous()) {
        m_open = true;
        m_model->begin();
    }
}

void CalibrationView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        endCalibration();
    }
}

void CalibrationView::endCalibration()
{
    if (m_model && m_open) {
        // Cleared before the call, so that an `end` that leads back here can't run twice.
        m_open = false;
        m_model->end();
    }
}

void CalibrationView::keyPressEvent(QKeyEvent* event)
{
    // Done is the default button: Return closes the window wherever the focus is, unless a
    // control took the key for itself.
    if (!clickDefaultButton(*event, *m_done)) {
        // The base class ignores keys it has no use for, which passes them on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}

} // namespace stelvane
