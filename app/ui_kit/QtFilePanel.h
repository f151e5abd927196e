#pragma once

#include "app/ui_kit/FilePanel.h"

namespace stelvane {

// The desktop's file dialogs. The request's message is the dialog's title, since the dialogs
// have no line of their own for it.
class QtFilePanel final : public FilePanel {
public:
    std::optional<QString> chooseSaveLocation(QWidget* parent, const Request& request) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const Request& request) override;
};

} // namespace stelvane
