#pragma once

#include "shared/Color.h"

#include <QFont>
#include <QString>

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace stelvane {

class KitTextBlock;

// Small builders the history group's screens share.
namespace ScreenParts {

// A vertical (or horizontal) box on `owner` with no margins and `spacing` between items.
QBoxLayout* stack(QWidget* owner, int spacing, bool horizontal = false);
// Plain text that wraps within its width.
KitTextBlock* text(const QString& text, const QFont& font, DynamicColor color);
// A vertical scroll area that stretches `content` to its width, without a frame.
void makeScrolling(QScrollArea& area, QWidget* content);

} // namespace ScreenParts

} // namespace stelvane
