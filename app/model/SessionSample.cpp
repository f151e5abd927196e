#include "app/model/SessionSample.h"

#include <QLocale>

#include <cmath>

namespace stelvane {
namespace {

constexpr QStringView elapsedKey = u"elapsed";
constexpr QStringView pitchKey = u"pitchDegrees";
constexpr QStringView loadKey = u"neckLoadKg";

bool isFinite(const SessionSample& sample)
{
    return std::isfinite(sample.elapsed) && std::isfinite(sample.pitchDegrees) && std::isfinite(sample.neckLoadKg);
}

json::Result<double> numberField(const QJsonObject& object, QStringView key)
{
    const auto value = json::field(object, key);
    if (!value) {
        return std::unexpected(json::Error{QStringLiteral("missing %1").arg(key)});
    }
    return json::toDouble(*value);
}

} // namespace

json::Result<QJsonObject> SessionSample::toJson() const
{
    if (!isFinite(*this)) {
        return std::unexpected(json::Error{QStringLiteral("non-finite sample")});
    }
    return QJsonObject{
        {elapsedKey.toString(), elapsed},
        {pitchKey.toString(), pitchDegrees},
        {loadKey.toString(), neckLoadKg},
    };
}

json::Result<SessionSample> SessionSample::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) {
        return std::unexpected(json::Error{QStringLiteral("expected a sample object")});
    }
    const QJsonObject object = value.toObject();
    SessionSample sample;
    for (auto [key, target] : {std::pair{elapsedKey, &sample.elapsed}, std::pair{pitchKey, &sample.pitchDegrees},
                               std::pair{loadKey, &sample.neckLoadKg}}) {
        auto number = numberField(object, key);
        if (!number) {
            return std::unexpected(number.error());
        }
        *target = *number;
    }
    return sample;
}

json::Result<QByteArray> SessionSample::encodeSeries(const QList<SessionSample>& samples)
{
    // Written by hand so the keys keep their declared order; QJsonObject would sort them.
    // Shortest round-trip digits, as QJsonDocument writes them.
    const auto number = [](double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); };
    QByteArray out("[");
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const SessionSample& sample = samples[i];
        if (!isFinite(sample)) {
            return std::unexpected(json::Error{QStringLiteral("non-finite sample at %1").arg(i)});
        }
        if (i > 0) {
            out += ',';
        }
        out += "{\"elapsed\":" + number(sample.elapsed) + ",\"pitchDegrees\":" + number(sample.pitchDegrees)
            + ",\"neckLoadKg\":" + number(sample.neckLoadKg) + '}';
    }
    out += ']';
    return out;
}

QList<SessionSample> SessionSample::decodeSeries(const QByteArray& data)
{
    if (data.isEmpty()) {
        return {};
    }
    const auto array = json::parseArray(data);
    if (!array) {
        return {};
    }
    // The array is parsed in full before anything is sized from it.
    QList<SessionSample> samples;
    samples.reserve(array->size());
    for (const QJsonValue& element : *array) {
        auto sample = fromJson(element);
        if (!sample) {
            return {};
        }
        samples.append(*sample);
    }
    return samples;
}

} // namespace stelvane
