/*
 * Stands in for the desktop's notifications by answering from plain fields a test sets beforehand
 * and keeping what it was given in lists and counters. Authorization calls answer before they
 * return; a post is decided at once too, but its answer can be held back.
 */
#pragma once

#include "app/services/NotificationCenter.h"

#include <QList>

namespace stelvane::test {

// Answers as configured, at once or, with `holdAnswers`, when the test calls releaseAnswers(),
// and records what it was asked to show.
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
    bool hasSettingsProgram = true;
    quint32 nextId = 1;
    QList<Shown> shown;
    QList<quint32> closedIds;
    bool holdAnswers = false;
    QList<std::function<void()>> heldAnswers;

    // Gives every held answer, also those to posts that the released answers bring about.
    void releaseAnswers()
    {
        while (!heldAnswers.isEmpty()) {
            // Taken out of the list before it runs, since the answer may append to the list.
            heldAnswers.takeFirst()();
        }
    }

    void queryAuthorization(std::function<void(NotificationAuthorization)> done) override { done(status); }

    void requestAuthorization(std::function<void(std::optional<QString>)> done) override
    {
        ++requests;
        done(requestError);
    }

    void notify(const NotificationContent& content, quint32 replacesId,
        std::function<void(std::expected<quint32, QString>)> done) override
    {
        std::expected<quint32, QString> result = std::unexpected(notifyError.value_or(QString()));
        if (!notifyError) {
            // A replacement keeps the replaced ID and uses up none: after posts 1 and 2, replacing
            // 1 yields 1, and the next new post gets 3.
            result = replacesId != 0 ? replacesId : nextId++;
            shown.append(Shown{*result, replacesId, content});
        }
        if (holdAnswers) {
            // Holds the result as decided now, so changing notifyError later doesn't alter it.
            heldAnswers.append([done = std::move(done), result] { done(result); });
        } else {
            done(result);
        }
    }

    void close(quint32 id) override { closedIds.append(id); }
    void openSettings() override { ++settingsOpened; }
    bool canOpenSettings() const override { return hasSettingsProgram; }
};

} // namespace stelvane::test
