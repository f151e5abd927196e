#include "app/ui_kit/MessageBoxDialogs.h"

#include "app/ui_kit/DestructiveButton.h"

#include <QMessageBox>
#include <QPushButton>

namespace stelvane {

QMessageBox* MessageBoxDialogs::makeConfirmationBox(QWidget* parent, const Confirmation& confirmation)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(confirmation.title);
    box->setInformativeText(confirmation.message);
    box->setWindowTitle(confirmation.title);
    auto* confirm = new DestructiveButton(confirmation.confirmTitle);
    confirm->setObjectName(QStringLiteral("confirm"));
    box->addButton(confirm, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(confirmation.cancelTitle, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

void MessageBoxDialogs::confirm(QWidget* parent, const Confirmation& confirmation, Answer answer)
{
    QMessageBox* box = makeConfirmationBox(parent, confirmation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is the parent's child, so it and its answer go with the parent.
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)] {
        if (answer) {
            answer(box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole);
        }
    });
    // Window-modal, and returns at once.
    box->open();
}

} // namespace stelvane
