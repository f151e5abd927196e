#pragma once

#include "app/foundation/Date.h"

#include <QObject>

#include <optional>

namespace stelvane {

// When the user last finished a break from the menu-bar panel, until the panel clears it. Kept
// apart from the panel, which is built afresh at each opening, so an acknowledgement left at
// closing shows again at the next one. Starts absent; main thread only.
class BreakAcknowledgement final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<Date> acknowledgedAt() const { return m_acknowledgedAt; }
    void acknowledge(Date at);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void set(std::optional<Date> at);

    std::optional<Date> m_acknowledgedAt;
};

} // namespace stelvane
