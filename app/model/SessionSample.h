#pragma once

#include "app/foundation/Json.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <string_view>
#include <vector>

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

    // The three numbers of one point as they are written in a stored series.
    struct WrittenPoint {
        std::string_view elapsed;
        std::string_view pitchDegrees;
        std::string_view neckLoadKg;
    };
    // The points of a series exactly in the form encodeSeries writes, as the texts of their
    // numbers (each a JSON number, views into `data`); nothing for any other form. The numbers
    // are not read: one may still be too large for a double.
    static std::optional<std::vector<WrittenPoint>> writtenPoints(const QByteArray& data);

    friend bool operator==(const SessionSample&, const SessionSample&) = default;
};

} // namespace stelvane
