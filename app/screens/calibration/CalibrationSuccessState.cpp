/*
 * Shows the result of a stored capture: the position just calibrated, a card listing both
 * positions, and a button for the other one while it is missing. The widgets are built once and
 * showModel refills them from the model, so it has to be called again when the stored calibration
 * changes. The button only resets the capture on the model and changes nothing here itself.
 */
#include "app/screens/calibration/CalibrationSuccessState.h"

#include "app/screen_models/CalibrationViewModel.h"
#include "app/screens/calibration/CalibrationLook.h"
#include "app/screens/calibration/CalibrationStateLayout.h"
#include "app/screens/calibration/CalibrationSymbolView.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/PrimaryButton.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

namespace stelvane {

namespace {

constexpr int spacing = 20;
constexpr int textSpacing = 8;
constexpr int cardSpacing = 10;
constexpr qreal dividerOpacity = 0.4;

} // namespace

// One line of the card: the position's name, and at the trailing edge a green check when it is
// calibrated or a dashed circle in the secondary colour when not.
class CalibrationSuccessState::PositionRow : public QWidget {
public:
    PositionRow(const KitEnvironment& kit, QString title)
        : m_kit(kit)
        , m_title(std::move(title))
    {
        // The font has to be set before the next line, which measures the fixed height from it.
        setFont(TypeRamp::font(TextStyle::body));
        setFixedHeight(coveringPixels(QFontMetricsF(font()).height()) + 2);
        // Describes the row from the start: setDone(false) on a new row changes nothing and would
        // leave it without a description.
        describe();
    }

    bool isDone() const { return m_done; }
    void setDone(bool done)
    {
        // An unchanged value causes neither a repaint nor a new accessible description.
        if (m_done != done) {
            m_done = done;
            describe();
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF bounds(rect());
        // Colours are resolved against the palette at each paint, so a repaint after a palette
        // change picks up the new ones.
        painter.setPen(Color::primaryLabel.resolved(palette()));
        painter.drawText(bounds, Qt::AlignLeading | Qt::AlignVCenter, m_title);
        // The symbol gets a square as high as the row, set against the right edge.
        const qreal side = bounds.height();
        m_kit.symbols().paint(painter, QRectF(bounds.right() - side, bounds.top(), side, side),
            m_done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"),
            (m_done ? Color::goodGreen : Color::secondaryLabel).resolved(palette()));
    }

private:
    // The row paints its title and symbol itself, so assistive technology learns the name and
    // state only from here. It has to run again whenever m_done changes.
    void describe()
    {
        Accessibility::describe(*this,
            {.name = m_title, .value = m_done ? QStringLiteral("Calibrated") : QStringLiteral("Not calibrated")},
            QAccessible::StaticText);
    }

    // Held by reference and used at every paint, so the environment must outlive the row.
    const KitEnvironment& m_kit;
    QString m_title;
    bool m_done = false;
};

// As parts are added to the stacks, the card and the layout, they become descendants of this
// widget and are deleted with it. The title and message start empty and are filled by the
// showModel call at the end.
CalibrationSuccessState::CalibrationSuccessState(
    const KitEnvironment& kit, CalibrationViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_symbol(new CalibrationSymbolView(kit, QStringLiteral("checkmark.circle.fill"), Color::goodGreen))
    , m_title(new KitTextBlock(
          {}, TypeRamp::font(TextStyle::title2, FontWeight::bold), Color::primaryLabel, Qt::AlignHCenter))
    , m_message(new KitTextBlock({}, TypeRamp::font(TextStyle::callout), Color::secondaryLabel, Qt::AlignHCenter))
    , m_sitting(new PositionRow(kit, QStringLiteral("Sitting")))
    , m_lying(new PositionRow(kit, QStringLiteral("Lying down")))
    , m_other(new PrimaryButton(
          kit, {.title = QStringLiteral("Calibrate Other Position"), .symbol = QStringLiteral("plus")}))
{
    m_symbol->setObjectName(QStringLiteral("successSymbol"));
    m_title->setObjectName(QStringLiteral("successTitle"));
    m_message->setObjectName(QStringLiteral("successMessage"));
    m_sitting->setObjectName(QStringLiteral("sittingRow"));
    m_lying->setObjectName(QStringLiteral("lyingDownRow"));
    m_other->setObjectName(QStringLiteral("calibrateOtherPosition"));
    m_other->setTint(calibrationTeal);
    m_other->setFillsWidth(true);

    auto* layout = new CalibrationStateLayout(this, spacing);
    layout->addCentred(m_symbol);
    layout->addFull(calibrationStack(textSpacing, {m_title, m_message}));
    layout->addFull(new CardView(calibrationStack(cardSpacing, {m_sitting, new KitDivider(dividerOpacity), m_lying})));
    layout->addFull(m_other);
    layout->finish();

    // This leaves the success phase to the model; the widget neither hides itself nor starts a
    // capture.
    connect(m_other, &QAbstractButton::clicked, this, [this] { m_model.resetCapture(); });
    showModel();
}

void CalibrationSuccessState::showModel()
{
    const PostureCalibration& stored = m_model.calibration();
    const bool both = stored.upright && stored.reclined;
    // The title follows the last capture, while the rows follow what is stored. After sitting is
    // calibrated again with lying down already stored, the title reads "Upright calibrated" and
    // both rows show a check.
    m_title->setText(successTitle(m_model.captureTarget()));
    m_message->setText(successMessage(both));
    m_sitting->setDone(stored.upright.has_value());
    m_lying->setDone(stored.reclined.has_value());
    // Once both positions are stored there is no other one to offer. The hidden button then no
    // longer counts towards the gaps of the column.
    m_other->setVisible(!both);
}

} // namespace stelvane
