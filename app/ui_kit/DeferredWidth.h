#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace stelvane {

// Tells the width a widget was laid out at one event-loop turn after the resize that set it,
// never inside the layout pass that reported it, and only when it changed (a first width of 0
// is no change). Owned by the watched widget, so nothing is told once it is gone.
class DeferredWidth final : public QObject {
    Q_OBJECT
public:
    DeferredWidth(QWidget& watched, std::function<void(qreal)> onWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_watched;
    std::function<void(qreal)> m_onWidth;
    qreal m_reported = 0;
};

} // namespace stelvane
