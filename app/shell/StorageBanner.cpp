/*
 * Shows a warning text beside a painted symbol, or nothing at all. The label is a real child
 * widget, while the background and the symbol are drawn in paintEvent() into margins reserved by
 * the constructor. Whether the banner is hidden doubles as the record of whether there is a text.
 */
#include "app/shell/StorageBanner.h"

#include "app/ui_kit/KitEnvironment.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace stelvane {

StorageBanner::StorageBanner(const KitEnvironment& kit, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("storageBanner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label->setObjectName(QStringLiteral("storageBannerText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(TypeRamp::font(TextStyle::callout));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    // The symbol is painted in the room left of the text.
    layout->setContentsMargins(padding + symbolSize + symbolSpacing, padding, padding, padding);
    layout->addWidget(m_label);
    // An explicit hide keeps the banner from appearing along with its parent, and makes text()
    // report none before the first setText().
    setVisible(false);
}

void StorageBanner::setText(const std::optional<QString>& text)
{
    m_label->setText(text.value_or(QString()));
    m_label->setAccessibleName(text.value_or(QString()));
    setVisible(text.has_value());
}

std::optional<QString> StorageBanner::text() const
{
    // Asks for the banner's own hidden state, not isVisible(), which would also be false while the
    // window around it is not shown.
    if (isHidden()) {
        return std::nullopt;
    }
    return m_label->text();
}

void StorageBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Color::withOpacity(Color::cautionOrange.resolved(palette()), fillOpacity));
    // Centred on the first line of the text, which may wrap.
    const int firstLine = QFontMetrics(m_label->font()).height();
    // With a line height of 17 the symbol starts (17 - 14) / 2.0 = 1.5 below the label's top;
    // dividing by 2.0 keeps the half.
    const QRectF symbol(padding, m_label->geometry().top() + (firstLine - symbolSize) / 2.0, symbolSize, symbolSize);
    m_kit.symbols().paint(painter, symbol, symbolName, Color::primaryLabel.resolved(palette()));
}

} // namespace stelvane
