#pragma once

#include "app/ui_kit/DialogPresenting.h"

#include <QPointer>
#include <QWidget>

#include <deque>

namespace stelvane::test {

// Keeps every confirmation open until the test answers it, oldest first.
class FakeDialogs final : public DialogPresenting {
public:
    struct Open {
        QPointer<QWidget> parent;
        Confirmation confirmation;
        Answer answer;
    };

    void confirm(QWidget* parent, const Confirmation& confirmation, Answer answer) override
    {
        open.push_back({parent, confirmation, std::move(answer)});
    }

    // Closes the oldest open confirmation with the confirming button or Cancel; no answer
    // comes once its parent is gone.
    void answer(bool confirmed)
    {
        Open oldest = std::move(open.front());
        open.pop_front();
        if (oldest.parent && oldest.answer) {
            oldest.answer(confirmed);
        }
    }

    std::deque<Open> open;
};

} // namespace stelvane::test
