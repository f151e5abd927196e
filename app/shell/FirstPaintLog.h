#pragma once

#include <functional>

class QWidget;

namespace stelvane {

// Logs one line, "Main window painted: <title>", once the first paint of `window` (or of any
// widget inside it) has been handled: start-up is measured up to that line. Then runs
// `then`. Watches only until then; a window deleted before it paints logs nothing and runs
// nothing.
void logFirstPaint(QWidget& window, std::function<void()> then = {});

} // namespace stelvane
