#pragma once

#include "app/screens/monitoring/MenuBarPanelContent.h"

#include <QWidget>

#include <array>

class QVBoxLayout;

namespace stelvane {

class GuidedStretchView;
class KitEnvironment;
class KitTextBlock;
class LineLabel;
class PanelFade;
class Scheduler;
class TextButton;

// The movement-break card of the menu-bar panel: the walking figure, the title and the
// instruction (wrapped, never cut), the buttons at the trailing edge (Skip and Start on the
// offer, Done during the break), and under a divider the guided stretch of a running break;
// on the accent at 0.12 in a rounded rectangle, padded 12. It only shows content and reports
// the buttons; the panel runs the actions.
class MenuBarBreakCard final : public QWidget {
    Q_OBJECT
public:
    MenuBarBreakCard(const KitEnvironment& kit, Scheduler& scheduler, QWidget* parent = nullptr);
    ~MenuBarBreakCard() override;

    const BreakCardContent& content() const { return m_content; }
    // Changes what differs in place; a new stretch fades in when `animated`.
    void setContent(const BreakCardContent& content, bool animated);

    // The button of an action while the card offers it, else null.
    TextButton* button(BreakCardAction action) const;
    // The running break's stretch, while there is one.
    GuidedStretchView* stretchView() const { return m_stretchView; }
    PanelFade& stretchFade() const { return *m_stretchFade; }

Q_SIGNALS:
    void actionTriggered(stelvane::BreakCardAction action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showStretch(const std::optional<GuidedStretch>& stretch, bool animated);

    const KitEnvironment& m_kit;
    Scheduler& m_scheduler;
    BreakCardContent m_content;
    LineLabel* m_title = nullptr;
    KitTextBlock* m_instruction = nullptr;
    // Skip, Start, Done, in that order.
    std::array<TextButton*, 3> m_buttons{};
    QWidget* m_stretchSection = nullptr;
    QVBoxLayout* m_stretchLayout = nullptr;
    GuidedStretchView* m_stretchView = nullptr;
    PanelFade* m_stretchFade = nullptr;
};

} // namespace stelvane
