/*
 * Converts recorded samples to and from JSON, singly or as a whole series. A series is written in
 * one fixed compact form, and reading tries that form first: writtenPoints splits the bytes into
 * number texts and decodeWrittenForm parses them. If either fails, the general JSON reader takes
 * over. Decoding is all or nothing, so one bad element gives an empty list, and writing refuses
 * non-finite values, for which JSON has no numbers.
 */
#include "app/model/SessionSample.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace stelvane {
namespace {

// These names are spelt out again in the literals of encodeSeries and writtenPoints. Change them
// together, or written series no longer match what the readers expect.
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

// The end of the JSON number that starts at `p`, or null. from_chars alone is laxer than JSON:
// it takes "inf", "nan", leading zeros and "1." as numbers.
const char* endOfJsonNumber(const char* p, const char* end)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto digits = [&](const char* from) {
        while (from != end && isDigit(*from)) {
            ++from;
        }
        return from;
    };
    if (p != end && *p == '-') {
        ++p;
    }
    if (p == end || !isDigit(*p)) {
        return nullptr;
    }
    // A leading zero stands alone: for 012 the scan ends after the 0, and the caller then fails on
    // the 1 it finds in place of its next literal.
    p = *p == '0' ? p + 1 : digits(p);
    if (p != end && *p == '.') {
        const char* fraction = p + 1;
        p = digits(fraction);
        // A point needs a digit after it, and so does an exponent below: "1." and "1e+" both give
        // null.
        if (p == fraction) {
            return nullptr;
        }
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) {
            ++p;
        }
        const char* exponent = p;
        p = digits(exponent);
        if (p == exponent) {
            return nullptr;
        }
    }
    // What follows the number is the caller's to check; for "-12.5e3," the result points at the
    // comma.
    return p;
}

// Reads exactly the form encodeSeries writes, without building a JSON tree (a whole history
// is read this way on export and import). Anything else, such as another key order, spaces,
// extra keys or a number out of range, gives nothing and is left to the general reader.
std::optional<QList<SessionSample>> decodeWrittenForm(const QByteArray& data)
{
    const auto points = SessionSample::writtenPoints(data);
    if (!points) {
        return std::nullopt;
    }
    const auto number = [](std::string_view text, double& out) {
        const auto [parsedTo, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The whole text must be used up and the value must fit: 1e999 is valid JSON grammar but
        // gives a range error here, which sends the series to the general reader.
        return error == std::errc() && parsedTo == text.data() + text.size();
    };
    QList<SessionSample> samples;
    samples.reserve(static_cast<qsizetype>(points->size()));
    for (const SessionSample::WrittenPoint& point : *points) {
        SessionSample sample;
        if (!number(point.elapsed, sample.elapsed) || !number(point.pitchDegrees, sample.pitchDegrees)
            || !number(point.neckLoadKg, sample.neckLoadKg)) {
            return std::nullopt;
        }
        samples.append(sample);
    }
    return samples;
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
    // Each key is paired with the field it fills. The first missing or unusable number ends the
    // read, and the partly filled sample is dropped.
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
    // Shortest round-trip digits, formatted in place: a restored history encodes over a
    // million points.
    QByteArray out;
    // Room for the two brackets and 80 bytes a point; this is only an estimate, and the array
    // grows if points run longer.
    out.reserve(2 + samples.size() * 80);
    out += '[';
    // Reused for each point. The fixed text takes at most 43 bytes and each of the three numbers
    // is given up to 32, so a point needs no more than 139. A new field or a longer key must keep
    // that sum within the buffer, as put does not check.
    std::array<char, 160> buffer{};
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const SessionSample& sample = samples[i];
        if (!isFinite(sample)) {
            return std::unexpected(json::Error{QStringLiteral("non-finite sample at %1").arg(i)});
        }
        char* p = buffer.data();
        const auto put = [&p](std::string_view text) {
            std::memcpy(p, text.data(), text.size());
            p += text.size();
        };
        // With no format given, to_chars picks the shorter of plain and exponent notation, so
        // 0.00001 becomes 1e-05. endOfJsonNumber accepts that, since it bars leading zeros only in
        // the integer part.
        const auto number = [&p](double value) { p = std::to_chars(p, p + 32, value).ptr; };
        put(i > 0 ? ",{\"elapsed\":" : "{\"elapsed\":");
        number(sample.elapsed);
        put(",\"pitchDegrees\":");
        number(sample.pitchDegrees);
        put(",\"neckLoadKg\":");
        number(sample.neckLoadKg);
        put("}");
        out.append(buffer.data(), p - buffer.data());
    }
    out += ']';
    return out;
}

// The points returned are views into the bytes of data, not copies, so data must stay alive and
// unchanged while they are used.
std::optional<std::vector<SessionSample::WrittenPoint>> SessionSample::writtenPoints(const QByteArray& data)
{
    const char* p = data.constData();
    const char* const end = p + data.size();
    // Moves p only on a full match. A failed try leaves it in place, which is what lets the code
    // below test for "]" or "," and then go on with something else.
    const auto literal = [&](std::string_view text) {
        if (static_cast<std::size_t>(end - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0) {
            return false;
        }
        p += text.size();
        return true;
    };
    const auto number = [&](std::string_view& out) {
        const char* last = endOfJsonNumber(p, end);
        if (!last) {
            return false;
        }
        out = std::string_view(p, static_cast<std::size_t>(last - p));
        p = last;
        return true;
    };

    std::vector<WrittenPoint> points;
    if (!literal("[")) {
        return std::nullopt;
    }
    if (!literal("]")) {
        // About 60 bytes a point.
        points.reserve(static_cast<std::size_t>(data.size() / 48));
        // Each comma commits to another point, so a trailing comma before the bracket fails, as
        // does a lone opening bracket.
        do {
            WrittenPoint point;
            if (!literal("{\"elapsed\":") || !number(point.elapsed) || !literal(",\"pitchDegrees\":")
                || !number(point.pitchDegrees) || !literal(",\"neckLoadKg\":") || !number(point.neckLoadKg)
                || !literal("}")) {
                return std::nullopt;
            }
            points.push_back(point);
        } while (literal(","));
        if (!literal("]")) {
            return std::nullopt;
        }
    }
    // Even a newline after the closing bracket rules this form out.
    if (p != end) {
        return std::nullopt;
    }
    return points;
}

QList<SessionSample> SessionSample::decodeSeries(const QByteArray& data)
{
    if (data.isEmpty()) {
        return {};
    }
    // The optional is tested, not the list: "[]" succeeds here with no samples and does not reach
    // the general reader.
    if (auto written = decodeWrittenForm(data)) {
        return *written;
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
            // Samples already read are dropped too, so a caller gets the full series or none of
            // it, and cannot tell a malformed series from an empty one.
            return {};
        }
        samples.append(*sample);
    }
    return samples;
}

} // namespace stelvane
