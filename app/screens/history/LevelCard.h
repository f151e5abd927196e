#pragma once

#include "app/ui_kit/CardView.h"

namespace stelvane {

class KitTextBlock;
class LevelLadder;
class XPBar;

// The level on a raised card: its title and XP on one line, the bar to the next level, the
// ladder of all seven levels and how XP is earned.
class LevelCard : public CardView {
    Q_OBJECT
public:
    explicit LevelCard(QWidget* parent = nullptr);

    // Updates the parts in place.
    void setLevel(const QString& title, const QString& xp, double fraction, qint64 index);

    KitTextBlock& titleText() const { return *m_title; }
    KitTextBlock& xpText() const { return *m_xp; }
    XPBar& bar() const { return *m_bar; }
    LevelLadder& ladder() const { return *m_ladder; }

private:
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_xp = nullptr;
    XPBar* m_bar = nullptr;
    LevelLadder* m_ladder = nullptr;
};

} // namespace stelvane
