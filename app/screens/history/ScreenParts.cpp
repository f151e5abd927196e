/*
 * Sets up the margin-free box layouts, text blocks and scroll areas that cards and screens are put
 * together from.
 */
#include "app/screens/history/ScreenParts.h"

#include "app/ui_kit/DayChartParts.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace stelvane::ScreenParts {

QBoxLayout* stack(QWidget* owner, int spacing, bool horizontal)
{
    auto* layout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

KitTextBlock* text(const QString& text, const QFont& font, DynamicColor color)
{
    // Has no parent yet; adding it to an installed layout gives it one.
    return new KitTextBlock(text, font, color);
}

void makeScrolling(QScrollArea& area, QWidget* content)
{
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Makes the content follow the viewport's width, so that its text can wrap again.
    area.setWidgetResizable(true);
    area.setWidget(content);
}

} // namespace stelvane::ScreenParts
