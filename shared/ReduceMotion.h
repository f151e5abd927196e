#pragma once

#include <QObject>

namespace stelvane {

// Whether the interface should leave out motion: animations jump to their end. Off until the
// desktop says otherwise (the composition root connects the desktop's preference); tests and
// the gallery set it directly.
class ReduceMotion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isOn() const { return m_on; }
    void setOn(bool on);

Q_SIGNALS:
    void changed(bool on);

private:
    bool m_on = false;
};

} // namespace stelvane
