#pragma once

#include "app/screens/history/ProgressScreenContent.h"
#include "app/ui_kit/CardView.h"

namespace stelvane {

class KitEnvironment;
class KitTextBlock;
class SymbolMark;
class XPBar;

// This week's challenge on a raised card: the flag (the seal once done), what it asks, a bar
// of how far the week has got and the figure ("2 of 5", "Done"). Read as one element.
class ChallengeCard : public CardView {
    Q_OBJECT
public:
    explicit ChallengeCard(const KitEnvironment& kit, QWidget* parent = nullptr);

    const ChallengeCardContent& content() const { return m_content; }
    void setContent(const ChallengeCardContent& content);

    SymbolMark& symbol() const { return *m_symbol; }
    XPBar& bar() const { return *m_bar; }
    KitTextBlock& figure() const { return *m_figure; }

private:
    ChallengeCardContent m_content;
    SymbolMark* m_symbol = nullptr;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_description = nullptr;
    XPBar* m_bar = nullptr;
    KitTextBlock* m_figure = nullptr;
};

} // namespace stelvane
