#pragma once

#include "app/shell/SidebarItem.h"

#include <QListWidget>

#include <optional>

namespace stelvane {

class KitEnvironment;

// The main window's sidebar: one row per section, in order, each its title beside its symbol.
// The row the user picks (a click, also on the row already chosen, or the arrow keys) is
// reported with `picked`; `setSelection` only shows a section and reports nothing.
class MainSidebar final : public QListWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 30;
    static constexpr int symbolSize = 16;

    // `kit` must outlive the sidebar.
    explicit MainSidebar(const KitEnvironment& kit, QWidget* parent = nullptr);

    std::optional<SidebarItem> selection() const;
    void setSelection(std::optional<SidebarItem> item);

Q_SIGNALS:
    void picked(std::optional<stelvane::SidebarItem> item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showBackground();

    bool m_settingSelection = false;
};

} // namespace stelvane
