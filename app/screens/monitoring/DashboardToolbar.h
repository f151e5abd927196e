#pragma once

#include "app/screens/monitoring/DashboardTexts.h"

#include <QWidget>

#include <functional>

class QToolButton;

namespace stelvane {

class CoalescedRefresh;
class ConnectionStatusPill;
class DashboardViewModel;
class KitEnvironment;
class MacSessionManager;
class SettingsToolbarButton;

// The Today screen's toolbar items in a row: the connection pill, Calibrate, then Start, Stop
// or Calibrate as the session stands, and the settings button. It follows the model and the
// session on its own, so the window can hold it apart from the screen.
class DashboardToolbar final : public QWidget {
    Q_OBJECT
public:
    DashboardToolbar(const KitEnvironment& kit, DashboardViewModel& model, MacSessionManager& session,
        std::function<void()> onCalibrate, QWidget* parent = nullptr);

    // Reads the session and the model now; otherwise it does so once per turn of the event loop
    // after they changed.
    void refresh();

    ConnectionStatusPill& pill() const { return *m_pill; }
    QToolButton& calibrateButton() const { return *m_calibrate; }
    QToolButton& actionButton() const { return *m_action; }
    const DashboardToolbarAction& action() const { return m_shownAction; }
    SettingsToolbarButton& settingsButton() const { return *m_settings; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void runAction();
    void updateSymbols();

    const KitEnvironment& m_kit;
    DashboardViewModel& m_model;
    MacSessionManager& m_session;
    std::function<void()> m_onCalibrate;
    ConnectionStatusPill* m_pill = nullptr;
    QToolButton* m_calibrate = nullptr;
    QToolButton* m_action = nullptr;
    SettingsToolbarButton* m_settings = nullptr;
    DashboardToolbarAction m_shownAction;
    CoalescedRefresh* m_refresh = nullptr;
};

} // namespace stelvane
