/*
 * Shows a break suggestion as a tinted card with a title, an instruction, up to three buttons and
 * a guided stretch that fades in below. All widgets but the stretch view are made in the
 * constructor; setContent() then fills them, and shows or hides buttons to match. Clicks leave as
 * actionTriggered with the button's action, and the card does not change itself in response. The
 * stored content is what the next call is compared with, so it has to match what is on the card.
 */
#include "app/screens/monitoring/MenuBarBreakCard.h"

#include "app/screens/monitoring/DashboardParts.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/GuidedStretchView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PanelFade.h"
#include "app/ui_kit/TextButton.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int cardPadding = 12;
constexpr qreal cornerRadius = 8;
constexpr qreal fillOpacity = 0.12;

// This order is the order of the buttons from left to right, and the position here is the index
// into m_buttons.
constexpr std::array cardActions{BreakCardAction::skip, BreakCardAction::start, BreakCardAction::done};

// done gives 2, for example. An action missing from the list would give 3, one past the end, which
// the checked at() in button() turns into an exception.
std::size_t indexOf(BreakCardAction action)
{
    return static_cast<std::size_t>(std::ranges::find(cardActions, action) - cardActions.begin());
}

} // namespace

MenuBarBreakCard::MenuBarBreakCard(const KitEnvironment& kit, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_scheduler(scheduler)
{
    // The figure a little larger than the title beside it.
    auto* figure = new LineLabel(kit, TypeRamp::font(TextStyle::title2), Color::accentTeal);
    figure->setSymbol(QStringLiteral("figure.walk"));
    figure->setAccessibleName(QString());
    m_title = new LineLabel(kit, TypeRamp::font(TextStyle::callout, FontWeight::semibold), Color::primaryLabel);
    m_instruction = new KitTextBlock(QString(), TypeRamp::font(TextStyle::caption), Color::secondaryLabel);

    // Layouts made without a widget cannot own what is added to them; the labels get the card as
    // parent once these are nested in its own layout below.
    QVBoxLayout* texts = stackColumn(nullptr, 1);
    texts->addWidget(m_title);
    texts->addWidget(m_instruction);

    QHBoxLayout* top = stackRow(nullptr, 8);
    top->addWidget(figure, 0, Qt::AlignVCenter);
    top->addLayout(texts, 1);
    for (std::size_t i = 0; i < cardActions.size(); ++i) {
        auto* button = new TextButton(QString(), TextButtonStyle::plain);
        button->setTextStyle(TextStyle::callout);
        // Hidden explicitly, so that a button stays out of sight until some content asks for it.
        button->hide();
        const BreakCardAction action = cardActions.at(i);
        // The action is captured by value because the loop variable is gone by the time of a
        // click.
        connect(button, &TextButton::clicked, this, [this, action] { Q_EMIT actionTriggered(action); });
        top->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.at(i) = button;
    }

    // The divider belongs to the section, so it fades in and out together with the stretch.
    m_stretchSection = new QWidget;
    m_stretchLayout = stackColumn(m_stretchSection, cardPadding);
    m_stretchLayout->addWidget(new KitDivider(0.5));
    m_stretchSection->hide();
    m_stretchFade = new PanelFade(*m_stretchSection, kit.reduceMotion());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(cardPadding);
    layout->addLayout(top);
    layout->addWidget(m_stretchSection);
}

MenuBarBreakCard::~MenuBarBreakCard() = default;

// Content equal to the current one changes nothing, so a stretch in progress keeps counting. The
// animated flag concerns the stretch alone; texts and buttons change at once.
void MenuBarBreakCard::setContent(const BreakCardContent& content, bool animated)
{
    if (m_content == content) {
        return;
    }
    m_title->setText(content.title);
    m_instruction->setText(content.instruction);
    for (std::size_t i = 0; i < cardActions.size(); ++i) {
        TextButton* button = m_buttons.at(i);
        // Looks the button up by action, so the order in the content does not matter, and of two
        // entries with the same action the first counts.
        const auto shown = std::ranges::find(content.buttons, cardActions.at(i), &BreakCardButton::action);
        if (shown == content.buttons.end()) {
            button->hide();
            continue;
        }
        if (button->text() != shown->title) {
            button->setText(shown->title);
            button->updateGeometry();
        }
        Accessibility::describe(
            *button, {.name = shown->accessibleLabel, .value = {}, .hint = {}}, QAccessible::Button);
        button->show();
    }
    // Must come before the assignment, since showStretch() compares the new stretch with the one
    // still in m_content.
    showStretch(content.stretch, animated);
    m_content = content;
}

TextButton* MenuBarBreakCard::button(BreakCardAction action) const
{
    TextButton* button = m_buttons.at(indexOf(action));
    // isHidden() tells whether the button itself was hidden, so the answer is right even while the
    // card is not on screen, when isVisible() would be false for all of them.
    return button->isHidden() ? nullptr : button;
}

// Clearing the stretch fades the section out but keeps the old view, which leaves something to
// show during the fade. If the same stretch then returns, it differs from the empty one stored, so
// a new view starts its countdown afresh.
void MenuBarBreakCard::showStretch(const std::optional<GuidedStretch>& stretch, bool animated)
{
    if (stretch == m_content.stretch && (m_stretchView != nullptr) == stretch.has_value()) {
        return;
    }
    if (!stretch) {
        m_stretchFade->setShown(false, animated);
        return;
    }
    // The view counts down from its own start, so another stretch needs another view.
    delete m_stretchView;
    // Deleting the old view also took it out of the layout, so the section holds the divider and
    // one view.
    m_stretchView = new GuidedStretchView(m_kit, m_scheduler, *stretch);
    m_stretchLayout->addWidget(m_stretchView);
    m_stretchFade->setShown(true, animated);
}

void MenuBarBreakCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Color::accentTeal.resolved(palette());
    fill.setAlphaF(static_cast<float>(fillOpacity));
    // Without this the default pen would draw an outline around the tint.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

} // namespace stelvane
