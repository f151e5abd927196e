/*
 * Stores the flag before signalling, and stays silent when the value is unchanged.
 */
#include "shared/ReduceMotion.h"

namespace stelvane {

void ReduceMotion::setOn(bool on)
{
    if (m_on != on) {
        m_on = on;
        Q_EMIT changed(on);
    }
}

} // namespace stelvane
