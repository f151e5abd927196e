/*
 * Asks the user for a file path with a modal QFileDialog, set up for either saving or opening.
 * Both methods finish in run, which turns a cancelled dialog into an empty optional.
 */
#include "app/ui_kit/QtFilePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace stelvane {

namespace {

std::optional<QString> run(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The open mode allows one file and the save mode names one, so the first entry is the whole
    // answer.
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtFilePanel::chooseSaveLocation(QWidget* parent, const Request& request)
{
    QFileDialog dialog(parent, request.message, QDir::home().filePath(request.proposedName));
    dialog.setNameFilters(request.nameFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without the extension still gets it.
    dialog.setDefaultSuffix(QFileInfo(request.proposedName).suffix());
    return run(dialog);
}

std::optional<QString> QtFilePanel::chooseFileToOpen(QWidget* parent, const Request& request)
{
    QFileDialog dialog(parent, request.message, QDir::homePath());
    dialog.setNameFilters(request.nameFilters);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Without a prompt, the accept button keeps the dialog's own label.
    if (!request.prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    }
    return run(dialog);
}

} // namespace stelvane
