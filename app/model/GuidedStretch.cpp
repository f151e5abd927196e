#include "app/model/GuidedStretch.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

const Stretch& GuidedStretch::stretchAt(qint64 index)
{
    const QList<Stretch>& stretches = Stretch::catalog();
    const qint64 count = stretches.size();
    return stretches[((index % count) + count) % count];
}

qint64 GuidedStretch::remainingSeconds(Date now) const
{
    const qint64 duration = std::max<qint64>(stretch.durationSeconds, 1);
    const double elapsed = now.secondsSince(startedAt);
    // A clock set back, or a start that is not a real time, counts as just started.
    if (!(elapsed > 0.0)) {
        return duration;
    }
    // Checked before converting: anything at or past the duration (including infinity) is done.
    if (elapsed >= static_cast<double>(duration)) {
        return 0;
    }
    return duration - static_cast<qint64>(std::trunc(elapsed));
}

} // namespace stelvane
