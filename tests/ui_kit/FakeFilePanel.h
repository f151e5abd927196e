#pragma once

#include "app/ui_kit/FilePanel.h"

#include <QList>

namespace stelvane::test {

// Answers each panel with the path the test set, or a cancel, and keeps what it was asked.
class FakeFilePanel final : public FilePanel {
public:
    std::optional<QString> chooseSaveLocation(QWidget*, const Request& request) override
    {
        saveRequests.append(request);
        return saveAnswer;
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const Request& request) override
    {
        openRequests.append(request);
        return openAnswer;
    }

    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    QList<Request> saveRequests;
    QList<Request> openRequests;
};

} // namespace stelvane::test
