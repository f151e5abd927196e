/*
 * Shared drawing steps for gallery sheets: a text helper, and a helper that brings a live widget
 * to rest and then renders it at a place on the sheet.
 */
#include "tools/gallery/SheetPainting.h"

#include "app/ui_kit/KitAnimation.h"
#include "shared/TypeRamp.h"

#include <QCoreApplication>
#include <QLayout>

namespace stelvane::gallery {

void caption(
    QPainter& painter, const GalleryScene& scene, const QRectF& rect, const QString& text, Qt::Alignment alignment)
{
    painter.save();
    painter.setFont(TypeRamp::font(TextStyle::footnote));
    painter.setPen(Color::secondaryLabel.resolved(scene.scheme));
    painter.drawText(rect, alignment | Qt::TextSingleLine, text);
    painter.restore();
}

void drawWidget(QPainter& painter, const GalleryScene& scene, QWidget& widget, const QRect& rect)
{
    widget.setPalette(scene.palette);
    widget.setGeometry(QRect(QPoint(0, 0), rect.size()));
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    // The picture shows where the view comes to rest, not a frame of its way there.
    QCoreApplication::processEvents();
    finishAnimations(widget);
    // DrawWindowBackground is left out of the flags, so places the widget does not paint itself
    // keep what the sheet already shows there.
    widget.render(&painter, rect.topLeft(), QRegion(), QWidget::DrawChildren);
}

} // namespace stelvane::gallery
