#pragma once

#include "app/shell/PlatformApp.h"

#include <QDBusConnection>
#include <QList>
#include <QPointer>
#include <QProcessEnvironment>

namespace stelvane {

class TrayHostMonitor;

// The Qt application behind `PlatformApp`. The accessory policy gives prepared windows the
// tool-window type, which keeps them out of the taskbar where the window manager honours it
// (X11 desktops mostly do; Wayland compositors mostly do not). Activation raises the prepared
// window that was most recently shown or focused. The platform palette is the application
// palette when this object is made, before anything replaced it.
class QtPlatformApp final : public PlatformApp {
    Q_OBJECT
public:
    // The tray host is looked for on `bus` (the session bus). A program started after exit
    // gets `launchEnvironment`, the one this process was started with.
    explicit QtPlatformApp(const QDBusConnection& bus,
        QProcessEnvironment launchEnvironment = QProcessEnvironment(QProcessEnvironment::InheritFromParent),
        QObject* parent = nullptr);
    ~QtPlatformApp() override;

    ActivationPolicy activationPolicy() const override { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy) override;
    void prepareWindow(QWidget& window) override;
    void activate() override;
    bool isActive() const override;
    bool hasVisibleWindow() const override;
    bool hasTrayHost() const override;
    QPalette platformPalette() const override { return m_platformPalette; }
    void setPalette(const std::optional<QPalette>& palette) override;
    void quit() override;
    std::expected<void, QString> startAfterExit(const QString& program, const QStringList& arguments) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPolicy(QWidget& window) const;
    void bringToFront(QWidget* window);

    QProcessEnvironment m_launchEnvironment;
    TrayHostMonitor* m_trayHost = nullptr;
    ActivationPolicy m_policy = ActivationPolicy::regular;
    QPalette m_platformPalette;
    // Most recently shown or focused first.
    QList<QPointer<QWidget>> m_windows;
};

} // namespace stelvane
