#pragma once

#include "app/model/AppearanceMode.h"
#include "shared/Color.h"

#include <QObject>

#include <optional>

namespace stelvane {

class AppearanceProvider;
class PlatformApp;

// Applies the user's appearance: sets the provider's chosen scheme (none for system) and
// keeps the application palette in line with the provider's effective scheme as it changes.
// A chosen scheme installs its Fusion palette; following the system keeps the platform's own
// palette while its lightness agrees with the effective scheme and replaces it otherwise.
class AppearanceController : public QObject {
    Q_OBJECT
public:
    // Neither is owned; both must outlive the controller. Installs the palette of the
    // effective scheme at once when the platform's disagrees.
    AppearanceController(PlatformApp& app, AppearanceProvider& provider, QObject* parent = nullptr);

    // Does nothing when the mode is already in force.
    void apply(AppearanceMode mode);

private:
    void installPalette();

    PlatformApp& m_app;
    AppearanceProvider& m_provider;
    // The scheme whose palette the app installed; nothing while the platform's own is in force.
    std::optional<ColorScheme> m_installed;
};

} // namespace stelvane
