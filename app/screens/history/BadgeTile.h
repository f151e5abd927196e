#pragma once

#include "app/screens/history/ProgressScreenContent.h"
#include "app/ui_kit/CardView.h"

namespace stelvane {

class KitEnvironment;
class KitTextBlock;
class SymbolMark;

// One badge on a raised card, teal-tinted once unlocked: its mark (the lock, or the badge's
// symbol on a teal disc), its title and what it asks or when it was earned. Read as one
// element.
class BadgeTile : public CardView {
    Q_OBJECT
public:
    explicit BadgeTile(const KitEnvironment& kit, QWidget* parent = nullptr);

    const BadgeTileContent& content() const { return m_content; }
    void setContent(const BadgeTileContent& content);

    SymbolMark& mark() const { return *m_mark; }
    KitTextBlock& titleText() const { return *m_title; }
    KitTextBlock& detailText() const { return *m_detail; }

private:
    BadgeTileContent m_content;
    SymbolMark* m_mark = nullptr;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_detail = nullptr;
};

} // namespace stelvane
