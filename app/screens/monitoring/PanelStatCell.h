#pragma once

#include "app/screens/monitoring/MenuBarPanelContent.h"

#include <QWidget>

namespace stelvane {

class KitEnvironment;
class LineLabel;

// One figure of the menu-bar panel: its label in caption-2 over its value in callout, 2 apart,
// read as one element ("Nudges: 3"). Setting what it already shows does nothing.
class PanelStatCell final : public QWidget {
    Q_OBJECT
public:
    explicit PanelStatCell(const KitEnvironment& kit, QWidget* parent = nullptr);

    const PanelCellContent& content() const { return m_content; }
    void setContent(const PanelCellContent& content);

private:
    PanelCellContent m_content;
    LineLabel* m_label = nullptr;
    LineLabel* m_value = nullptr;
};

} // namespace stelvane
