#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace stelvane {

// A question before a destructive action: a title, a message shown as plain text, the button
// that goes ahead and the one that backs out.
struct Confirmation {
    QString title;
    QString message;
    QString confirmTitle;
    QString cancelTitle = QStringLiteral("Cancel");

    friend bool operator==(const Confirmation&, const Confirmation&) = default;
};

// A notice with one button that only closes it: a title and a message, both shown as plain text.
struct Alert {
    QString title;
    QString message;
    QString buttonTitle = QStringLiteral("OK");

    friend bool operator==(const Alert&, const Alert&) = default;
};

// Confirmations and alerts without a modal loop: each call returns at once and answers later, so a
// screen never waits inside a call and tests answer through a fake.
class DialogPresenting {
public:
    // True for the confirming button; false for Cancel, Escape or a closed dialog.
    using Answer = std::function<void(bool confirmed)>;
    // Takes an open alert away without running its `dismissed`; does nothing once it closed.
    using Withdraw = std::function<void()>;

    virtual ~DialogPresenting() = default;

    // Shows `confirmation` over `parent`'s window. `answer` runs once, on the main thread, and
    // not at all when `parent` is gone by then.
    virtual void confirm(QWidget* parent, const Confirmation& confirmation, Answer answer) = 0;
    // Shows `alert` over `parent`'s window. `dismissed` runs once when the user closes it, on
    // the main thread, and not at all when `parent` is gone by then or the alert is withdrawn.
    virtual Withdraw alert(QWidget* parent, const Alert& alert, std::function<void()> dismissed) = 0;
};

} // namespace stelvane
