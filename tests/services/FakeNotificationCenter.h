#pragma once

#include "app/services/NotificationCenter.h"

#include <QList>

namespace stelvane::test {

// Answers at once, as configured, and records what it was asked to show.
class FakeNotificationCenter final : public NotificationCenter {
public:
    struct Shown {
        quint32 id = 0;
        quint32 replaces = 0;
        NotificationContent content;
    };

    NotificationAuthorization status = NotificationAuthorization::authorized;
    std::optional<QString> requestError;
    std::optional<QString> notifyError;
    int requests = 0;
    int settingsOpened = 0;
    quint32 nextId = 1;
    QList<Shown> shown;
    QList<quint32> closedIds;

    void queryAuthorization(std::function<void(NotificationAuthorization)> done) override { done(status); }

    void requestAuthorization(std::function<void(std::optional<QString>)> done) override
    {
        ++requests;
        done(requestError);
    }

    void notify(const NotificationContent& content, quint32 replacesId,
        std::function<void(std::expected<quint32, QString>)> done) override
    {
        if (notifyError) {
            done(std::unexpected(*notifyError));
            return;
        }
        const quint32 id = replacesId != 0 ? replacesId : nextId++;
        shown.append(Shown {id, replacesId, content});
        done(id);
    }

    void close(quint32 id) override { closedIds.append(id); }
    void openSettings() override { ++settingsOpened; }
};

} // namespace stelvane::test
