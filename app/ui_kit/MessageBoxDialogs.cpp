#include "app/ui_kit/MessageBoxDialogs.h"

#include "app/ui_kit/DestructiveButton.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace stelvane {

namespace {

constexpr int informativeWidth = 320;

// A box with both texts as plain text: the informative line keeps its own format otherwise, and
// would read markup in a file name or a system message.
QMessageBox* makeBox(QWidget* parent, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        // The box is otherwise as narrow as its title, which folds a long message into a column.
        informative->setMinimumWidth(informativeWidth);
    }
    box->setWindowTitle(title);
    return box;
}

// Window-modal, returning at once; the box goes when it closes, and with its parent.
void openBox(QMessageBox* box)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

QMessageBox* MessageBoxDialogs::makeConfirmationBox(QWidget* parent, const Confirmation& confirmation)
{
    QMessageBox* box = makeBox(parent, confirmation.title, confirmation.message);
    box->setIcon(QMessageBox::Warning);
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
    // The box is the parent's child, so it and its answer go with the parent.
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)] {
        if (answer) {
            answer(box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole);
        }
    });
    openBox(box);
}

QMessageBox* MessageBoxDialogs::makeAlertBox(QWidget* parent, const Alert& alert)
{
    QMessageBox* box = makeBox(parent, alert.title, alert.message);
    box->setIcon(QMessageBox::Information);
    QPushButton* ok = box->addButton(alert.buttonTitle, QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

DialogPresenting::Withdraw MessageBoxDialogs::alert(
    QWidget* parent, const Alert& alert, std::function<void()> dismissed)
{
    QMessageBox* box = makeAlertBox(parent, alert);
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)] {
        if (dismissed) {
            dismissed();
        }
    });
    openBox(box);
    return [box = QPointer(box)] {
        if (box) {
            // Closing rejects the box, which would answer.
            QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
            box->close();
        }
    };
}

} // namespace stelvane
