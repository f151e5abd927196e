/*
 * Shows a label over its value and gives the pair one accessible name. The constructor builds both
 * lines empty; setContent() fills them and the name together, so they cannot drift apart.
 */
#include "app/screens/monitoring/PanelStatCell.h"

#include "app/screens/monitoring/DashboardParts.h"
#include "app/ui_kit/Accessibility.h"
#include "shared/TypeRamp.h"

#include <QVBoxLayout>

namespace stelvane {

PanelStatCell::PanelStatCell(const KitEnvironment& kit, QWidget* parent)
    : QWidget(parent)
    , m_label(new LineLabel(kit, TypeRamp::font(TextStyle::caption2), Color::secondaryLabel))
    , m_value(new LineLabel(kit, TypeRamp::font(TextStyle::callout), Color::primaryLabel))
{
    // The name stays empty until setContent() supplies it.
    Accessibility::describe(*this, {}, QAccessible::StaticText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addWidget(m_value);
}

void PanelStatCell::setContent(const PanelCellContent& content)
{
    // Empty content set first also ends here, which is right since both lines start out empty.
    if (m_content == content) {
        return;
    }
    m_content = content;
    m_label->setText(content.label);
    m_value->setText(content.value);
    Accessibility::describe(*this, {.name = content.accessibleLabel, .value = {}, .hint = {}}, QAccessible::StaticText);
}

} // namespace stelvane
