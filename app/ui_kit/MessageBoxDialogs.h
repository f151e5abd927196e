#pragma once

#include "app/ui_kit/DialogPresenting.h"

class QMessageBox;

namespace stelvane {

// The desktop's message boxes, modal to their window only and opened without a nested event
// loop. Texts are plain text; in a confirmation Cancel is the default and the Escape button, so
// a stray Return never deletes anything.
class MessageBoxDialogs final : public DialogPresenting {
public:
    void confirm(QWidget* parent, const Confirmation& confirmation, Answer answer) override;
    Withdraw alert(QWidget* parent, const Alert& alert, std::function<void()> dismissed) override;

    // The box `confirm` opens, not yet shown, with the confirming button named "confirm" and
    // Cancel named "cancel". The caller owns it.
    static QMessageBox* makeConfirmationBox(QWidget* parent, const Confirmation& confirmation);
    // The box `alert` opens, not yet shown, with its one button named "ok". The caller owns it.
    static QMessageBox* makeAlertBox(QWidget* parent, const Alert& alert);
};

} // namespace stelvane
