/*
 * Stands in for the application object with plain public fields that tests set and read. Queries
 * return whatever the field holds, while requests from the shell are stored or counted and have no
 * further effect. activate(), for example, raises its counter but leaves active as it was, so a
 * test that needs an active app sets that itself.
 */
#pragma once

#include "app/shell/PlatformApp.h"

#include <QList>

namespace stelvane::test {

// Records what the shell asks of the application object.
class FakePlatformApp final : public PlatformApp {
    Q_OBJECT
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    ActivationPolicy policy = ActivationPolicy::regular;
    int policyChanges = 0;
    int activations = 0;
    int quits = 0;
    bool trayHost = true;
    bool active = false;
    bool visibleWindow = false;
    QPalette platform;
    // Empty both before any call and after a call that passes no palette; paletteChanges tells the
    // two apart.
    std::optional<QPalette> installedPalette;
    int paletteChanges = 0;
    // What startAfterExit was asked to start.
    QList<Start> starts;
    std::optional<QString> startFailure;

    // Tells the shell the tray host appeared or went.
    void changeTrayHost(bool present)
    {
        // Updated before the signal goes out, so a slot that calls hasTrayHost() already gets the
        // new answer.
        trayHost = present;
        Q_EMIT trayHostChanged(present);
    }

    ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(ActivationPolicy value) override
    {
        policy = value;
        // Counts calls, including those that set the policy it already has.
        ++policyChanges;
    }
    void prepareWindow(QWidget&) override { }
    void activate() override { ++activations; }
    bool isActive() const override { return active; }
    bool hasVisibleWindow() const override { return visibleWindow; }
    bool hasTrayHost() const override { return trayHost; }
    QPalette platformPalette() const override { return platform; }
    void setPalette(const std::optional<QPalette>& palette) override
    {
        installedPalette = palette;
        ++paletteChanges;
    }
    void quit() override { ++quits; }
    std::expected<void, QString> startAfterExit(const QString& program, const QStringList& arguments) override
    {
        // Recorded before the failure is considered, so a refused start is listed too.
        starts.append({program, arguments});
        if (startFailure) {
            return std::unexpected(*startFailure);
        }
        return {};
    }
};

} // namespace stelvane::test
