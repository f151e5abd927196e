#pragma once

#include "app/foundation/RawEnum.h"
#include "app/settings/DataSettingsPane.h"
#include "app/update/BundleInfo.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QTabWidget>

#include <functional>
#include <optional>

namespace stelvane {

class AccountSyncViewModel;
class DialogPresenting;
class GeneralSettingsPane;
class KitEnvironment;
class SettingsViewModel;
class UpdateChecker;

// The settings window's content: a tab for each pane at a fixed 500 × 500, opening on General.
// It owns only the choice of the visible pane and hands the one settings model to every pane,
// the account and sync model and the confirmations to the Data pane, and the update checker
// and the bundle's information to the About pane.
// Whenever the application becomes active it re-reads the login item, so a change made in the
// desktop's own settings shows on return.
class SettingsView final : public QTabWidget {
    Q_OBJECT
public:
    enum class Pane { general, detection, alerts, data, about };

    static constexpr QSize contentSize{500, 500};

    struct Options {
        // A tray exists, so menu-bar-only mode can take effect.
        bool hasTrayHost = false;
        // Opens the calibration window.
        std::function<void()> onCalibrate = {};
        // The sign-in provider of the Data pane; none offers no sign-in.
        DataSettingsPane::SignIn signIn = {};
        // The running bundle's information dictionary; none outside a bundle.
        std::optional<BundleInfo> bundle = {};
        Pane selection = Pane::general;
    };

    SettingsView(SettingsViewModel& model, AccountSyncViewModel& accountSync, UpdateChecker& updates,
        const KitEnvironment& kit, DialogPresenting& dialogs, Options options, QWidget* parent = nullptr);

    // The visible pane.
    Pane selection() const;
    // Shows `pane` when it has a tab.
    void setSelection(Pane pane);
    // The pane's tab, when this build has it.
    QWidget* paneWidget(Pane pane) const;

    void setTrayHost(bool present);

protected:
    void changeEvent(QEvent* event) override;

private:
    void addPane(Pane pane, QWidget* widget, const QString& title, const QString& symbol);
    void paintIcons();

    QPointer<SettingsViewModel> m_model;
    const KitEnvironment& m_kit;
    GeneralSettingsPane* m_general = nullptr;
    // The pane of each tab, in tab order, and its symbol.
    QList<Pane> m_panes;
    QList<QString> m_symbols;
};

template <>
struct EnumCases<SettingsView::Pane> {
    static constexpr std::array values{
        std::pair{SettingsView::Pane::general, u"general"},
        std::pair{SettingsView::Pane::detection, u"detection"},
        std::pair{SettingsView::Pane::alerts, u"alerts"},
        std::pair{SettingsView::Pane::data, u"data"},
        std::pair{SettingsView::Pane::about, u"about"},
    };
};

} // namespace stelvane
