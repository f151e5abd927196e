#include "app/storage/SessionBackupDocument.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace stelvane {

namespace {

// ---- Dates: the proleptic Gregorian calendar in UTC, counted in days since 1970-01-01.

constexpr qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
    qint64 year = 0;
    int month = 1;
    int day = 1;
};

constexpr CivilDate civilFromDays(qint64 days)
{
    days += 719'468;
    const qint64 era = (days >= 0 ? days : days - 146'096) / 146'097;
    const qint64 dayOfEra = days - era * 146'097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr qint64 secondsPerDay = 86'400;
constexpr qint64 referenceDay = daysFromCivil(2001, 1, 1);
// Four-digit years only: 0000-01-01 up to, not including, 10000-01-01.
constexpr qint64 earliestSecond = (daysFromCivil(0, 1, 1) - referenceDay) * secondsPerDay;
constexpr qint64 endSecond = (daysFromCivil(10'000, 1, 1) - referenceDay) * secondsPerDay;

static_assert(civilFromDays(referenceDay).year == 2001);
static_assert(earliestSecond < Date::distantPast().secondsSinceReference);

constexpr bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(qint64 year, int month)
{
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Reads `count` ASCII digits at `position`; nothing when any of them is not a digit.
std::optional<qint64> digitsAt(QStringView text, qsizetype position, qsizetype count)
{
    qint64 value = 0;
    for (qsizetype i = position; i < position + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<Date> parseDate(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SS then either Z, or a full stop, 1 to 9 digits and Z.
    constexpr qsizetype wholeLength = 19;
    constexpr int maximumFractionDigits = 9;
    if (text.size() < wholeLength + 1 || text.size() > wholeLength + 2 + maximumFractionDigits) {
        return std::nullopt;
    }
    for (auto [position, separator] :
        {std::pair{4, u'-'}, std::pair{7, u'-'}, std::pair{10, u'T'}, std::pair{13, u':'}, std::pair{16, u':'}}) {
        if (text[position] != separator) {
            return std::nullopt;
        }
    }
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    const auto hour = digitsAt(text, 11, 2);
    const auto minute = digitsAt(text, 14, 2);
    const auto second = digitsAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, static_cast<int>(*month)) || *hour > 23
        || *minute > 59 || *second > 59) {
        return std::nullopt;
    }

    double fraction = 0.0;
    if (text.size() > wholeLength + 1) {
        const qsizetype digits = text.size() - wholeLength - 2;
        if (text[wholeLength] != u'.' || digits < 1) {
            return std::nullopt;
        }
        const auto value = digitsAt(text, wholeLength + 1, digits);
        if (!value) {
            return std::nullopt;
        }
        fraction = static_cast<double>(*value) / std::pow(10.0, static_cast<double>(digits));
    }
    if (text.back() != u'Z') {
        return std::nullopt;
    }

    const qint64 days = daysFromCivil(*year, static_cast<int>(*month), static_cast<int>(*day)) - referenceDay;
    const qint64 whole = days * secondsPerDay + *hour * 3600 + *minute * 60 + *second;
    return Date{static_cast<double>(whole) + fraction};
}

// ---- Reading: the generic value, parsed once, is decoded into the typed document.

// Whole numbers as integers; 2.0 counts, 2.5, "2" and numbers beyond 64 bits do not.
std::optional<qint64> integerOf(const QJsonValue& value)
{
    auto integer = json::toInt64(value);
    return integer ? std::optional(*integer) : std::nullopt;
}

json::Result<Date> toBackupDate(const QJsonValue& value)
{
    if (!value.isString()) {
        return std::unexpected(json::Error{QStringLiteral("expected a date text")});
    }
    return SessionBackupDocument::decodeISO8601Date(value.toString());
}

json::Result<QUuid> toUuid(const QJsonValue& value)
{
    // Only the 36-character hyphenated form; QUuid alone would also take braces.
    const QString text = value.toString();
    const auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    bool canonical = value.isString() && text.size() == 36;
    for (qsizetype i = 0; canonical && i < text.size(); ++i) {
        canonical = (i == 8 || i == 13 || i == 18 || i == 23) ? text[i] == u'-' : isHex(text[i]);
    }
    if (!canonical) {
        return std::unexpected(json::Error{QStringLiteral("expected a UUID")});
    }
    return QUuid::fromString(text);
}

json::Result<QList<SessionSample>> toSamples(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::unexpected(json::Error{QStringLiteral("expected an array")});
    }
    const QJsonArray array = value.toArray();
    QList<SessionSample> samples;
    samples.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto sample = SessionSample::fromJson(element);
        if (!sample) {
            return std::unexpected(sample.error());
        }
        samples.append(*sample);
    }
    return samples;
}

std::optional<SessionBackupRecord> recordFrom(const QJsonValue& value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    SessionBackupRecord record;
    json::ObjectReader reader(object);
    reader.required(u"id", record.id, toUuid);
    reader.required(u"startDate", record.startDate, toBackupDate);
    reader.required(u"endDate", record.endDate, toBackupDate);
    reader.required(u"goodPostureDuration", record.goodPostureDuration, json::toDouble);
    reader.required(u"poorPostureDuration", record.poorPostureDuration, json::toDouble);
    reader.required(u"warningCount", record.warningCount, json::toInt64);
    reader.required(u"longestGoodStreak", record.longestGoodStreak, json::toDouble);
    reader.required(u"longestPoorStreak", record.longestPoorStreak, json::toDouble);
    reader.required(u"averagePitchDelta", record.averagePitchDelta, json::toDouble);
    reader.required(u"sensitivityRaw", record.sensitivityRaw, json::toString);
    reader.required(u"averageNeckLoadKg", record.averageNeckLoadKg, json::toDouble);
    reader.required(u"samples", record.samples, toSamples);
    reader.required(u"breaksTaken", record.breaksTaken, json::toInt64);
    if (reader.error()) {
        return std::nullopt;
    }
    return record;
}

std::optional<SessionBackupDocument> documentFrom(const QJsonObject& object)
{
    SessionBackupDocument document;
    json::ObjectReader reader(object);
    reader.required(u"format", document.format, json::toString);
    reader.required(u"schemaVersion", document.schemaVersion, json::toInt64);
    reader.required(u"exportedAt", document.exportedAt, toBackupDate);
    std::optional<QString> appVersion;
    reader.optional(u"appVersion", appVersion, [](const QJsonValue& value) -> json::Result<std::optional<QString>> {
        auto text = json::toString(value);
        if (!text) {
            return std::unexpected(text.error());
        }
        return std::optional(*text);
    });
    QJsonArray sessions;
    reader.required(u"sessions", sessions, [](const QJsonValue& value) -> json::Result<QJsonArray> {
        if (!value.isArray()) {
            return std::unexpected(json::Error{QStringLiteral("expected an array")});
        }
        return value.toArray();
    });
    if (reader.error()) {
        return std::nullopt;
    }
    document.appVersion = std::move(appVersion);
    document.sessions.reserve(sessions.size());
    for (const QJsonValue& element : sessions) {
        auto record = recordFrom(element);
        if (!record) {
            return std::nullopt;
        }
        document.sessions.append(std::move(*record));
    }
    return document;
}

// ---- Writing: pretty-printed by hand, keys in sorted order, two spaces per level.

class PrettyWriter {
public:
    explicit PrettyWriter(qint64 sizeLimit)
        : m_sizeLimit(sizeLimit)
    {
    }

    QByteArray& bytes() { return m_out; }
    void reserve(qint64 size) { m_out.reserve(std::min(size, m_sizeLimit + 1)); }
    bool failed() const { return m_failed; }
    bool overLimit() const { return m_out.size() > m_sizeLimit; }

    void openObject() { open('{'); }
    void closeObject() { close('}'); }
    void openArray() { open('['); }
    void closeArray() { close(']'); }
    void emptyArray(const char* key)
    {
        this->key(key);
        m_out += "[]";
    }

    // Starts a member (or an array element when key is null) on its own line.
    void key(const char* name)
    {
        if (!m_firstInContainer) {
            m_out += ',';
        }
        m_firstInContainer = false;
        newLine();
        if (name) {
            m_out += '"';
            m_out += name;
            m_out += "\": ";
        }
    }

    void number(const char* name, double value)
    {
        key(name);
        if (!std::isfinite(value)) {
            m_failed = true;
            return;
        }
        std::array<char, 32> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        m_out.append(buffer.data(), written.ptr - buffer.data());
    }

    void integer(const char* name, qint64 value)
    {
        key(name);
        std::array<char, 24> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        m_out.append(buffer.data(), written.ptr - buffer.data());
    }

    void string(const char* name, const QString& value)
    {
        key(name);
        appendQuoted(value.toUtf8());
    }

    // Points make up nearly all of a backup, so each is formatted in one piece.
    void point(const SessionSample& sample)
    {
        if (!std::isfinite(sample.elapsed) || !std::isfinite(sample.pitchDegrees)
            || !std::isfinite(sample.neckLoadKg)) {
            m_failed = true;
            return;
        }
        std::array<char, 512> buffer{};
        char* p = buffer.data();
        const auto put = [&p](std::string_view text) {
            std::memcpy(p, text.data(), text.size());
            p += text.size();
        };
        const auto indent = [&p](int depth) {
            std::memset(p, ' ', static_cast<std::size_t>(2 * depth));
            p += 2 * depth;
        };
        const auto member = [&](std::string_view name, double value, bool last) {
            indent(m_depth + 1);
            put(name);
            p = std::to_chars(p, p + 32, value).ptr;
            put(last ? "\n" : ",\n");
        };
        put(m_firstInContainer ? "\n" : ",\n");
        m_firstInContainer = false;
        indent(m_depth);
        put("{\n");
        member("\"elapsed\": ", sample.elapsed, false);
        member("\"neckLoadKg\": ", sample.neckLoadKg, false);
        member("\"pitchDegrees\": ", sample.pitchDegrees, true);
        indent(m_depth);
        put("}");
        m_out.append(buffer.data(), p - buffer.data());
    }

    void date(const char* name, Date value)
    {
        key(name);
        const auto text = SessionBackupDocument::encodeISO8601Date(value);
        if (!text) {
            m_failed = true;
            return;
        }
        m_out += '"';
        m_out += *text;
        m_out += '"';
    }

private:
    void open(char bracket)
    {
        m_out += bracket;
        ++m_depth;
        m_firstInContainer = true;
    }

    void close(char bracket)
    {
        --m_depth;
        if (!m_firstInContainer) {
            newLine();
        }
        m_out += bracket;
        m_firstInContainer = false;
    }

    void newLine()
    {
        m_out += '\n';
        m_out.append(2 * m_depth, ' ');
    }

    void appendQuoted(const QByteArray& utf8)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out += '"';
        for (const char c : utf8) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                m_out += '\\';
                m_out += c;
            } else if (byte < 0x20) {
                m_out += "\\u00";
                m_out += hex[byte >> 4];
                m_out += hex[byte & 0xF];
            } else {
                m_out += c;
            }
        }
        m_out += '"';
    }

    QByteArray m_out;
    qint64 m_sizeLimit = 0;
    int m_depth = 0;
    bool m_firstInContainer = true;
    bool m_failed = false;
};

void writeRecord(PrettyWriter& writer, const SessionBackupRecord& record)
{
    writer.key(nullptr);
    writer.openObject();
    writer.number("averageNeckLoadKg", record.averageNeckLoadKg);
    writer.number("averagePitchDelta", record.averagePitchDelta);
    writer.integer("breaksTaken", record.breaksTaken);
    writer.date("endDate", record.endDate);
    writer.number("goodPostureDuration", record.goodPostureDuration);
    writer.string("id", record.id.toString(QUuid::WithoutBraces).toUpper());
    writer.number("longestGoodStreak", record.longestGoodStreak);
    writer.number("longestPoorStreak", record.longestPoorStreak);
    writer.number("poorPostureDuration", record.poorPostureDuration);
    if (record.samples.isEmpty()) {
        writer.emptyArray("samples");
    } else {
        writer.key("samples");
        writer.openArray();
        for (const SessionSample& sample : record.samples) {
            writer.point(sample);
        }
        writer.closeArray();
    }
    writer.string("sensitivityRaw", record.sensitivityRaw);
    writer.date("startDate", record.startDate);
    writer.integer("warningCount", record.warningCount);
    writer.closeObject();
}

} // namespace

json::Result<Date> SessionBackupDocument::decodeISO8601Date(QStringView text)
{
    if (auto date = parseDate(text)) {
        return *date;
    }
    return std::unexpected(json::Error{QStringLiteral("Not an ISO 8601 date: ") + text.toString()});
}

std::optional<QByteArray> SessionBackupDocument::encodeISO8601Date(Date date)
{
    const double seconds = date.secondsSinceReference;
    // Checked before any conversion: NaN and out-of-range values fail both comparisons.
    if (!(seconds >= static_cast<double>(earliestSecond) && seconds < static_cast<double>(endSecond))) {
        return std::nullopt;
    }
    const qint64 milliseconds = std::llround(seconds * 1000.0);
    if (milliseconds >= endSecond * 1000) {
        return std::nullopt; // rounded up into the year 10000
    }
    constexpr qint64 millisecondsPerDay = secondsPerDay * 1000;
    qint64 days = milliseconds / millisecondsPerDay;
    qint64 ofDay = milliseconds % millisecondsPerDay;
    if (ofDay < 0) {
        ofDay += millisecondsPerDay;
        --days;
    }
    const CivilDate civil = civilFromDays(days + referenceDay);
    std::array<char, 32> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ",
        static_cast<long long>(civil.year), civil.month, civil.day, static_cast<long long>(ofDay / 3'600'000),
        static_cast<long long>(ofDay / 60'000 % 60), static_cast<long long>(ofDay / 1000 % 60),
        static_cast<long long>(ofDay % 1000));
    return QByteArray(buffer.data(), length);
}

std::expected<SessionBackupDocument, SessionBackupError> SessionBackupDocument::decode(
    const QByteArray& data, qint64 sizeLimit)
{
    if (data.size() > sizeLimit) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    const auto object = json::parseObject(data);
    if (!object) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    const QJsonValue format = object->value(u"format");
    if (!format.isString() || format.toString() != formatIdentifier) {
        return std::unexpected(SessionBackupError::notABackup());
    }
    const auto version = integerOf(object->value(u"schemaVersion"));
    if (!version || *version < 1) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    if (*version > currentSchemaVersion) {
        return std::unexpected(SessionBackupError::unsupportedSchemaVersion(*version, currentSchemaVersion));
    }
    // Versions 1 and 2 read the same way.
    auto document = documentFrom(*object);
    if (!document) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    if (document->sessions.isEmpty()) {
        return std::unexpected(SessionBackupError::noSessions());
    }
    return std::move(*document);
}

std::expected<QByteArray, SessionBackupError> SessionBackupDocument::encode(qint64 sizeLimit) const
{
    PrettyWriter writer(sizeLimit);
    const auto tooLarge = [] {
        return SessionBackupError::writeFailed(
            QStringLiteral("The backup would be larger than 1 GiB, the largest backup Stelvane can read back."));
    };
    const auto unwritable = [] {
        return SessionBackupError::writeFailed(
            QStringLiteral("A session holds a date or a number that can't be written to a backup."));
    };

    // Growing a buffer of a few hundred megabytes copies it again and again; guess it instead.
    qint64 estimate = 1024;
    for (const SessionBackupRecord& record : sessions) {
        estimate += 1024 + 140 * record.samples.size();
    }
    writer.reserve(estimate);

    writer.openObject();
    if (appVersion) {
        writer.string("appVersion", *appVersion);
    }
    writer.date("exportedAt", exportedAt);
    writer.string("format", format);
    writer.integer("schemaVersion", schemaVersion);
    if (sessions.isEmpty()) {
        writer.emptyArray("sessions");
    } else {
        writer.key("sessions");
        writer.openArray();
        for (const SessionBackupRecord& record : sessions) {
            writeRecord(writer, record);
            if (writer.failed()) {
                return std::unexpected(unwritable());
            }
            // Stop early: a history that outgrows the limit should not first fill memory.
            if (writer.overLimit()) {
                return std::unexpected(tooLarge());
            }
        }
        writer.closeArray();
    }
    writer.closeObject();
    if (writer.failed()) {
        return std::unexpected(unwritable());
    }
    if (writer.overLimit()) {
        return std::unexpected(tooLarge());
    }
    return std::move(writer.bytes());
}

} // namespace stelvane
