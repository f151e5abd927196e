#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace stelvane {

// The save and open panels of the history's transfers. Both run modally over `parent` and
// answer the chosen file's path, or nothing when the user cancels. Tests answer through a fake.
class FilePanel {
public:
    struct Request {
        // What the panel tells the user; may be empty.
        QString message{};
        // The files offered, as name filters, the first chosen at the start:
        // "Stelvane backup (*.stelvanebackup)".
        QStringList nameFilters{};
        // Save panels: the proposed file name.
        QString proposedName{};
        // Open panels: the confirm button's label.
        QString prompt{};
    };

    virtual ~FilePanel() = default;

    virtual std::optional<QString> chooseSaveLocation(QWidget* parent, const Request& request) = 0;
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const Request& request) = 0;
};

} // namespace stelvane
