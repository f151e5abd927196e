#include "app/model/PostureSession.h"

namespace stelvane {

double PostureSession::goodFraction() const
{
    const double total = totalDuration();
    if (total > 0.0) {
        return goodPostureDuration / total;
    }
    return warningCount > 0 ? 0.0 : 1.0;
}

SensitivityLevel PostureSession::sensitivity() const
{
    return fromRaw<SensitivityLevel>(sensitivityRaw).value_or(SensitivityLevel::balanced);
}

QList<SessionSample> PostureSession::samples() const
{
    return SessionSample::decodeSeries(sampleSeriesData);
}

} // namespace stelvane
