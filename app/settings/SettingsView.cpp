/*
 * Assembles the settings tabs and connects the window to the events around it. Each pane is added
 * together with its `Pane` value and symbol name, and the tab index is the key that joins these
 * lists to the tabs. Selection and lookup translate between pane and index through them, and the
 * icons are painted from the symbols again on each palette change. The application becoming active
 * asks the model to refresh its login-item message, which then reaches the panes through the
 * model's signals.
 */
#include "app/settings/SettingsView.h"

#include "app/settings/AboutSettingsPane.h"
#include "app/settings/AlertsSettingsPane.h"
#include "app/settings/DetectionSettingsPane.h"
#include "app/settings/GeneralSettingsPane.h"
#include "app/settings/SettingsViewModel.h"
#include "app/ui_kit/KitEnvironment.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>

namespace stelvane {

namespace {

constexpr int tabSymbolSize = 16;

} // namespace

SettingsView::SettingsView(SettingsViewModel& model, AccountSyncViewModel& accountSync, UpdateChecker& updates,
    const KitEnvironment& kit, DialogPresenting& dialogs, Options options, QWidget* parent)
    : QTabWidget(parent)
    , m_model(&model)
    , m_kit(kit)
{
    setObjectName(QStringLiteral("settingsView"));
    setIconSize(QSize(tabSymbolSize, tabSymbolSize));
    m_general = new GeneralSettingsPane(model, options.hasTrayHost);
    addPane(Pane::general, m_general, QStringLiteral("General"), QStringLiteral("gearshape"));
    // Moves only this one member out of `options`; the selection read further down is untouched.
    addPane(Pane::detection, new DetectionSettingsPane(model, std::move(options.onCalibrate)),
        QStringLiteral("Detection"), QStringLiteral("scope"));
    addPane(Pane::alerts, new AlertsSettingsPane(model, kit), QStringLiteral("Alerts"), QStringLiteral("bell"));
    addPane(Pane::data, new DataSettingsPane(model, accountSync, kit, dialogs, std::move(options.signIn)),
        QStringLiteral("Data"), QStringLiteral("externaldrive"));
    addPane(Pane::about, new AboutSettingsPane(model, updates, kit, std::move(options.bundle)), QStringLiteral("About"),
        QStringLiteral("info.circle"));
    setFixedSize(contentSize);
    // Both calls need the tabs in place: icons are set by tab index, and a selection without a
    // matching tab is ignored.
    paintIcons();
    setSelection(options.selection);

    // The cast gives null when there is no application object or it has no GUI; the view then
    // works without this refresh.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && m_model) {
                m_model->refreshLoginItemMessage();
            }
        });
    }
}

SettingsView::Pane SettingsView::selection() const
{
    // With no current tab the index is -1, which is out of the list's range, so the fallback is
    // General.
    return m_panes.value(currentIndex(), Pane::general);
}

void SettingsView::setSelection(Pane pane)
{
    // A pane that was not added leaves the current tab as it is.
    if (const qsizetype index = m_panes.indexOf(pane); index >= 0) {
        setCurrentIndex(static_cast<int>(index));
    }
}

QWidget* SettingsView::paneWidget(Pane pane) const
{
    const qsizetype index = m_panes.indexOf(pane);
    return index >= 0 ? widget(static_cast<int>(index)) : nullptr;
}

void SettingsView::setTrayHost(bool present)
{
    m_general->setTrayHost(present);
}

void SettingsView::changeEvent(QEvent* event)
{
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        paintIcons();
    }
}

void SettingsView::addPane(Pane pane, QWidget* widget, const QString& title, const QString& symbol)
{
    // The lists grow before addTab, because adding the first tab makes it current and emits
    // currentChanged; a slot that asks for `selection` then finds its pane. Tabs must be added
    // only here and not reordered, or the indexes no longer match.
    m_panes.append(pane);
    m_symbols.append(symbol);
    addTab(widget, title);
}

void SettingsView::paintIcons()
{
    // The colour is fixed into the pixmaps, so a palette change needs new icons rather than a
    // repaint.
    const QColor color = palette().color(QPalette::WindowText);
    for (qsizetype index = 0; index < m_symbols.size(); ++index) {
        QIcon icon;
        // One icon holds a pixmap for each ratio, so ordinary and double-density screens both have
        // a match.
        for (const qreal ratio : {1.0, 2.0}) {
            icon.addPixmap(m_kit.symbols().pixmap(m_symbols.at(index), tabSymbolSize, color, ratio));
        }
        setTabIcon(static_cast<int>(index), icon);
    }
}

} // namespace stelvane
