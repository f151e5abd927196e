#pragma once

#include "app/ui_kit/DialogPresenting.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>

namespace stelvane::test {

// Keeps every confirmation and alert open until the test answers it, oldest first.
class FakeDialogs final : public DialogPresenting {
public:
    struct Open {
        QPointer<QWidget> parent;
        Confirmation confirmation;
        Answer answer;
    };
    struct OpenAlert {
        QPointer<QWidget> parent;
        Alert alert;
        std::function<void()> dismissed;
        // Shared with the alert's withdraw, which takes it off the list.
        std::shared_ptr<int> token;
    };

    void confirm(QWidget* parent, const Confirmation& confirmation, Answer answer) override
    {
        open.push_back({parent, confirmation, std::move(answer)});
    }

    Withdraw alert(QWidget* parent, const Alert& shown, std::function<void()> dismissed) override
    {
        auto token = std::make_shared<int>(0);
        alerts.push_back({parent, shown, std::move(dismissed), token});
        return [this, weak = std::weak_ptr(token)] {
            std::erase_if(alerts, [&weak](const OpenAlert& alert) { return alert.token == weak.lock(); });
        };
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

    // Closes the oldest open alert with its button.
    void dismissAlert()
    {
        OpenAlert oldest = std::move(alerts.front());
        alerts.pop_front();
        if (oldest.parent && oldest.dismissed) {
            oldest.dismissed();
        }
    }

    std::deque<Open> open;
    std::deque<OpenAlert> alerts;
};

} // namespace stelvane::test
