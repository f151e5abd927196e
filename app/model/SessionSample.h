#pragma once

#include "app/foundation/Json.h"

#include <QByteArray>
#include <QList>

namespace stelvane {

// One point of a session's recorded series: seconds since the session started, head tilt in
// degrees and the estimated neck load in kilograms.
struct SessionSample {
    double elapsed = 0.0;
    double pitchDegrees = 0.0;
    double neckLoadKg = 0.0;

    // One JSON object with the three numeric keys; non-finite numbers refuse to encode.
    json::Result<QJsonObject> toJson() const;
    // All three keys must be numbers; other keys are ignored.
    static json::Result<SessionSample> fromJson(const QJsonValue& value);

    // The stored series: a compact JSON array of objects keyed "elapsed", "pitchDegrees",
    // "neckLoadKg" in that order. Fails when any number is not finite.
    static json::Result<QByteArray> encodeSeries(const QList<SessionSample>& samples);
    // Empty for empty data and for data that does not decode as a whole; one malformed
    // element empties the list.
    static QList<SessionSample> decodeSeries(const QByteArray& data);

    friend bool operator==(const SessionSample&, const SessionSample&) = default;
};

} // namespace stelvane
