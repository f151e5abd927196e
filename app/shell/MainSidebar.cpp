#include "app/shell/MainSidebar.h"

#include "app/ui_kit/KitEnvironment.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace stelvane {

namespace {

constexpr int itemRole = Qt::UserRole;

// A step darker than the window in both schemes, so the sections read as a column of their own.
constexpr DynamicColor sidebarBackground{0xE4E4E4, 0x292929};

// Paints a row as a sidebar does: a rounded highlight under the chosen row, a faint one under
// the pointer, the symbol in the accent colour (the text colour of the highlight when chosen)
// and the title. Colours resolve from the palette at paint time, so a scheme change repaints.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
    SidebarRowDelegate(const KitEnvironment& kit, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_kit(kit)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), MainSidebar::rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& palette = option.palette;
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool active = option.state.testFlag(QStyle::State_Active);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        const QRectF row = QRectF(option.rect).adjusted(8, 1, -8, -1);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected || hovered) {
            const QColor fill = selected
                ? (active ? palette.color(QPalette::Active, QPalette::Highlight) : Color::separator.resolved(palette))
                : Color::withOpacity(Color::separator.resolved(palette), 0.45);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(row, 6, 6);
        }
        const QColor text = selected && active ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                               : Color::primaryLabel.resolved(palette);
        const QColor symbol = selected && active ? text : Color::accentTeal.resolved(palette);

        const qreal symbolLeft = row.left() + 8;
        const QRectF symbolRect(symbolLeft, row.center().y() - MainSidebar::symbolSize / 2.0, MainSidebar::symbolSize,
            MainSidebar::symbolSize);
        m_kit.symbols().paint(*painter, symbolRect, index.data(Qt::DecorationRole).toString(), symbol);

        const QRectF titleRect(symbolRect.right() + 8, row.top(), row.right() - symbolRect.right() - 16, row.height());
        painter->setFont(TypeRamp::font(TextStyle::body));
        painter->setPen(text);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(
                index.data(Qt::DisplayRole).toString(), Qt::ElideRight, static_cast<int>(titleRect.width())));
        painter->restore();
    }

private:
    const KitEnvironment& m_kit;
};

} // namespace

MainSidebar::MainSidebar(const KitEnvironment& kit, QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(QStringLiteral("Sections"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setItemDelegate(new SidebarRowDelegate(kit, this));
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 8, 0, 8);

    for (const SidebarItem item : allCases<SidebarItem>()) {
        auto* row = new QListWidgetItem(sidebarTitle(item), this);
        row->setData(itemRole, QVariant::fromValue(static_cast<int>(item)));
        // The symbol's name; the delegate draws it from the registry.
        row->setData(Qt::DecorationRole, sidebarSymbolName(item));
        row->setToolTip(sidebarTitle(item));
    }

    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    showBackground();
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_settingSelection) {
            Q_EMIT picked(selection());
        }
    });
}

void MainSidebar::mousePressEvent(QMouseEvent* event)
{
    // A click on the row already chosen changes no selection, yet it is a choice all the same.
    const std::optional<SidebarItem> before = selection();
    QListWidget::mousePressEvent(event);
    if (before && selection() == before && itemAt(event->position().toPoint()) == item(static_cast<int>(*before))) {
        Q_EMIT picked(before);
    }
}

void MainSidebar::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showBackground();
    }
}

void MainSidebar::showBackground()
{
    // Base fills the list and the margins around it. Only a new scheme changes the colour, so
    // the palette change this causes ends here.
    const QColor fill = sidebarBackground.resolved(palette());
    if (palette().color(QPalette::Base) != fill) {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, fill);
        setPalette(colours);
    }
}

std::optional<SidebarItem> MainSidebar::selection() const
{
    const QList<QListWidgetItem*> rows = selectedItems();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<SidebarItem>(rows.first()->data(itemRole).toInt());
}

void MainSidebar::setSelection(std::optional<SidebarItem> item)
{
    m_settingSelection = true;
    if (item) {
        setCurrentRow(static_cast<int>(*item));
    } else {
        clearSelection();
    }
    m_settingSelection = false;
}

} // namespace stelvane
