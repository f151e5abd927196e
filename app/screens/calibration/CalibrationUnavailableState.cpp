/*
 * Builds a centred column of symbol, title, message and a row of two buttons, and hands each click
 * straight to a callback from the caller. The message is the one part that changes later, through
 * `setMessage`; whether the privacy button is offered is settled once, in the constructor.
 */
#include "app/screens/calibration/CalibrationUnavailableState.h"

#include "app/screens/calibration/CalibrationLook.h"
#include "app/screens/calibration/CalibrationStateLayout.h"
#include "app/screens/calibration/CalibrationSymbolView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/PrimaryButton.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>

namespace stelvane {

namespace {

constexpr int spacing = 18;
constexpr int textSpacing = 8;
constexpr int buttonSpacing = 10;

} // namespace

CalibrationUnavailableState::CalibrationUnavailableState(
    const KitEnvironment& kit, std::function<void()> openSettings, std::function<void()> tryAgain, QWidget* parent)
    : QWidget(parent)
    , m_message(new KitTextBlock({}, TypeRamp::font(TextStyle::callout), Color::secondaryLabel, Qt::AlignHCenter))
    , m_privacy(new PrimaryButton(kit, {.title = QStringLiteral("Open Privacy Settings")}))
    , m_tryAgain(new PrimaryButton(kit, {.title = QStringLiteral("Try Again")}))
{
    m_message->setObjectName(QStringLiteral("unavailableMessage"));
    m_privacy->setObjectName(QStringLiteral("openPrivacySettings"));
    m_tryAgain->setObjectName(QStringLiteral("tryAgain"));
    // Bordered beside the prominent retry.
    m_privacy->setProminent(false);

    auto* symbol = new CalibrationSymbolView(kit, QStringLiteral("headphones"), Color::secondaryLabel);
    auto* title = new KitTextBlock(QStringLiteral("Calibration unavailable"),
        TypeRamp::font(TextStyle::title3, FontWeight::semibold), Color::primaryLabel, Qt::AlignHCenter);

    // The buttons share a widget of their own so that the column centres them as a pair; adding
    // them to its layout makes it their parent.
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(buttonSpacing);
    row->addWidget(m_privacy);
    row->addWidget(m_tryAgain);

    auto* layout = new CalibrationStateLayout(this, spacing);
    layout->addCentred(symbol);
    layout->addFull(calibrationStack(textSpacing, {title, m_message}));
    layout->addCentred(buttons);
    layout->finish();

    if (openSettings) {
        connect(m_privacy, &QAbstractButton::clicked, this, std::move(openSettings));
    } else {
        // A button that could do nothing is not offered; the row centres the retry alone.
        m_privacy->hide();
    }
    // Connected without a test, so the caller has to pass a callable: calling an empty
    // std::function throws.
    connect(m_tryAgain, &QAbstractButton::clicked, this, std::move(tryAgain));
}

void CalibrationUnavailableState::setMessage(const QString& message)
{
    // Works while this state isn't on screen: `CalibrationView` calls it on each model change,
    // with an empty string when the model has no guidance.
    m_message->setText(message);
}

} // namespace stelvane
