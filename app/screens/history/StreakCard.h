#pragma once

#include "app/screens/history/ProgressScreenContent.h"
#include "app/ui_kit/CardView.h"

namespace stelvane {

class KitEnvironment;
class KitTextBlock;
class SymbolMark;

// A streak on a raised card: the gold symbol beside the title, the count in large digits, the
// caption and the best run. Read as one element.
class StreakCard : public CardView {
    Q_OBJECT
public:
    explicit StreakCard(const KitEnvironment& kit, QWidget* parent = nullptr);

    const StreakCardContent& content() const { return m_content; }
    // Updates the texts in place.
    void setContent(const StreakCardContent& content);

    SymbolMark& symbol() const { return *m_symbol; }

private:
    StreakCardContent m_content;
    SymbolMark* m_symbol = nullptr;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_count = nullptr;
    KitTextBlock* m_caption = nullptr;
    KitTextBlock* m_best = nullptr;
};

} // namespace stelvane
