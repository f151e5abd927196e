#pragma once

class QWidget;

namespace stelvane {

// Whether the pointer is over `widget` (or a child of it) right now, with nothing above it.
// Qt sends no Enter or Leave when a widget's enabled state changes, and a disabled widget may
// have missed the pointer coming or going, so hover is asked afresh there.
bool pointerIsOver(const QWidget& widget);

} // namespace stelvane
