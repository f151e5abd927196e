/*
 * Holds a reference time and the recent warning times, which all calls share. The interval runs on
 * sample time, so the first question after a reset sets its start.
 */
#include "app/engine/BreakPromptPolicy.h"

#include <algorithm>

namespace stelvane {

double BreakPromptPolicy::intervalSeconds(qint64 breakIntervalMinutes)
{
    const qint64 minutes = std::clamp(breakIntervalMinutes, shortestIntervalMinutes, longestIntervalMinutes);
    return static_cast<double>(minutes * 60);
}

void BreakPromptPolicy::prune(double timestamp)
{
    std::erase_if(m_recentWarnings, [timestamp](double fired) { return timestamp - fired > warningWindow; });
}

void BreakPromptPolicy::noteWarning(double timestamp)
{
    m_recentWarnings.push_back(timestamp);
    prune(timestamp);
}

bool BreakPromptPolicy::promptDue(double timestamp, qint64 breakIntervalMinutes)
{
    if (!m_reference) {
        m_reference = timestamp;
    }
    const double since = timestamp - *m_reference;
    prune(timestamp);
    // A setting of 5 is clamped to 15 and prompts from 900 s on; a fourth warning within 300 s
    // prompts sooner, while three don't.
    if (!(intervalSeconds(breakIntervalMinutes) <= since) && m_recentWarnings.size() <= warningPileUp) {
        return false;
    }
    restart(timestamp);
    return true;
}

void BreakPromptPolicy::restart(std::optional<double> reference)
{
    m_reference = reference;
    m_recentWarnings.clear();
}

} // namespace stelvane
