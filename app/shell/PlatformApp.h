#pragma once

#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

class QWidget;

namespace stelvane {

// Regular: an ordinary windowed program. Accessory: run from the tray, windows kept out of
// the taskbar where the window system honours the hint.
enum class ActivationPolicy { regular, accessory };

// The application object as the shell needs it: activation policy, activation, the tray host,
// the palette, quitting and starting the program again. `QtPlatformApp` is the real one; tests
// use a fake. Main thread only.
class PlatformApp : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlatformApp() override = default;

    // Starts regular.
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Gives a window that is about to be shown the hint of the current policy, and lets
    // activation find it. Windows follow later policy changes.
    virtual void prepareWindow(QWidget& window) = 0;

    // Raises and focuses the app's frontmost window; the window system may refuse the focus.
    virtual void activate() = 0;
    // One of the app's windows has the focus.
    virtual bool isActive() const = 0;
    // One of the prepared windows is shown (minimised counts).
    virtual bool hasVisibleWindow() const = 0;

    // A tray host exists, so a tray icon can be shown; trayHostChanged follows the answer.
    virtual bool hasTrayHost() const = 0;

    // The palette of the platform's theme, before the app installs one.
    virtual QPalette platformPalette() const = 0;
    // Installs an application palette; nothing puts the platform's own back.
    virtual void setPalette(const std::optional<QPalette>& palette) = 0;

    // Quits through the normal path, so shutdown work runs when the event loop returns.
    virtual void quit() = 0;
    // Starts a program once this process has ended, with the arguments exactly as given (no
    // shell reads them). The reason on failure, when nothing will start.
    virtual std::expected<void, QString> startAfterExit(const QString& program, const QStringList& arguments) = 0;

Q_SIGNALS:
    void trayHostChanged(bool hasTrayHost);
};

} // namespace stelvane
