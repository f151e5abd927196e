/*
 * Turns a session backup into JSON text and back, and holds the ISO 8601 date code both directions
 * need. Decoding walks the bytes once: readBackup collects the header members, hands each record
 * to a sink (a list for decode, an import planner for decodeAndPlan), and judges the file only
 * when the walk is over. A mistyped value therefore becomes a flag, while text that is not JSON
 * ends the walk. Encoding pulls records one at a time through writeDocument into a PrettyWriter,
 * which keeps the text in memory or passes it to a device in pieces. The writer remembers a value
 * it could not write, and writeDocument checks for that after each record and at the end.
 */
#include "app/storage/SessionBackupDocument.h"

#include "app/foundation/JsonReader.h"

#include <QIODevice>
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
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end. Example: 2001-01-01 becomes year 2000, era 5, yearOfEra 0,
    // dayOfYear 306, and 5 * 146097 + 306 - 719468 = 11323.
    year -= month <= 2 ? 1 : 0;
    // Integer division truncates toward zero, so negative years are shifted to round down. January
    // of year 0 arrives as year -1 and must land in era -1 with yearOfEra 399, not in era 0 with
    // -1.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61 and so
    // on. It holds only because February, with its odd length, comes last.
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
    qint64 year = 0;
    int month = 1;
    int day = 1;
};

// The inverse of daysFromCivil, using the same March-based years. Day 11323 becomes 730791 after
// the shift, which is era 5 and dayOfEra 306; that gives shiftedMonth 10, so January, day 1, and
// the year moves on from 2000 to 2001.
constexpr CivilDate civilFromDays(qint64 days)
{
    days += 719'468;
    const qint64 era = (days >= 0 ? days : days - 146'096) / 146'097;
    const qint64 dayOfEra = days - era * 146'097;
    // Takes the leap days out before dividing by 365. The last term matters only on the final day
    // of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400 and
    // spill into the next era.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // Undoes the March shift: January and February were counted with the year before.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr qint64 secondsPerDay = 86'400;
// Day 11323 since 1970. Date counts its seconds from here, so day numbers pass through this offset
// on the way in and on the way out.
constexpr qint64 referenceDay = daysFromCivil(2001, 1, 1);
// Four-digit years only: 0000-01-01 up to, not including, 10000-01-01.
constexpr qint64 earliestSecond = (daysFromCivil(0, 1, 1) - referenceDay) * secondsPerDay;
constexpr qint64 endSecond = (daysFromCivil(10'000, 1, 1) - referenceDay) * secondsPerDay;

// Checks at compile time that the two calendar conversions agree on the reference day.
static_assert(civilFromDays(referenceDay).year == 2001);
// Date::distantPast() must stay above the lower bound, or encodeISO8601Date would refuse it.
static_assert(earliestSecond < Date::distantPast().secondsSinceReference);

// 1900 is not a leap year, 2000 is, and so is year 0, since the rule is carried backwards
// unchanged.
constexpr bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to lie in 1 to 12, because it indexes the table directly.
constexpr int daysInMonth(qint64 year, int month)
{
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Reads `count` ASCII digits at `position`; nothing when any of them is not a digit.
std::optional<qint64> digitsAt(QStringView text, qsizetype position, qsizetype count)
{
    // The caller guarantees that position + count lies inside the text. The longest run asked for
    // is nine digits, so the value cannot overflow.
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
    // Comes first because the code below indexes the text without further checks. The shortest
    // form has 20 characters (19 and Z), the longest 30 (19, the full stop, nine digits and Z).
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
    // The order matters: the month is checked before daysInMonth uses it as an index. A leap
    // second written as :60 is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, static_cast<int>(*month)) || *hour > 23
        || *minute > 59 || *second > 59) {
        return std::nullopt;
    }

    double fraction = 0.0;
    // Exactly 20 characters means there is no fraction. With 21 the digit count is 0 and the text
    // is refused; ".250Z" makes 24, so three digits are read and 250 / 1000 gives 0.25.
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
    // Negative before 2001, and the fraction still counts forward in time.
    // 2000-12-31T23:59:59.250Z gives day -1, whole = -86400 + 86399 = -1, and a result of -0.75.
    const qint64 whole = days * secondsPerDay + *hour * 3600 + *minute * 60 + *second;
    return Date{static_cast<double>(whole) + fraction};
}

// ---- Reading: one pass over the bytes; records are decoded as they are reached and handed
// on, and no tree of the file is ever built.

using json::Fault;
using json::Read;
namespace ondemand = json::ondemand;

// The milder of the two faults handled here: the text is JSON but not what was expected. noting
// turns it into a flag, whereas notJson travels up and ends the reading.
Read<void> mistyped()
{
    return std::unexpected(Fault::mistyped);
}

// Copies the characters, so the result does not depend on the buffer the view points into.
QString textOf(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A member that must be present: null counts as missing.
Read<void> requireNotNull(ondemand::value& value)
{
    // There are three outcomes: an error is passed on, null becomes mistyped, and otherwise the
    // caller goes on to read the same value.
    const auto isNull = json::readNull(value);
    if (!isNull) {
        return std::unexpected(isNull.error());
    }
    return *isNull ? mistyped() : Read<void>();
}

// Passes either fault on unchanged and leaves the target as it was, so a failed read does not
// overwrite an earlier value.
template <class T>
Read<void> store(Read<T> read, T& target)
{
    if (!read) {
        return std::unexpected(read.error());
    }
    target = std::move(*read);
    return {};
}

Read<void> readNumber(ondemand::value& value, double& target)
{
    return store(json::readDouble(value), target);
}

Read<void> readInteger(ondemand::value& value, qint64& target)
{
    return store(json::readInt64(value), target);
}

Read<void> readText(ondemand::value& value, QString& target)
{
    const auto text = json::readString(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    target = textOf(*text);
    return {};
}

// A string that is not an accepted date counts as mistyped rather than as broken JSON, so the rest
// of the document is still read. The message from decodeISO8601Date is dropped.
Read<void> readDate(ondemand::value& value, Date& target)
{
    const auto text = json::readString(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    const auto date = SessionBackupDocument::decodeISO8601Date(textOf(*text));
    if (!date) {
        return mistyped();
    }
    target = *date;
    return {};
}

Read<void> readUuid(ondemand::value& value, QUuid& target)
{
    const auto text = json::readString(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    // Only the 36-character hyphenated form; QUuid alone would also take braces.
    const auto isHex
        = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // Checks length, hyphen positions and hex digits up front, since QUuid::fromString reports bad
    // text only by returning a null id, which could not be told from a file that really holds the
    // all-zero id. Both letter cases are accepted.
    bool canonical = text->size() == 36;
    for (std::size_t i = 0; canonical && i < text->size(); ++i) {
        canonical = (i == 8 || i == 13 || i == 18 || i == 23) ? (*text)[i] == '-' : isHex((*text)[i]);
    }
    if (!canonical) {
        return mistyped();
    }
    target = QUuid::fromString(QLatin1StringView(text->data(), static_cast<qsizetype>(text->size())));
    return {};
}

// Turns a mistyped read into `ok` = false, so the caller can go on with the document; only
// text that is not JSON stops the reading.
Read<void> noting(Read<void> read, bool& ok)
{
    // Written on success as well as on failure, so a good later duplicate clears the mark left by
    // a bad earlier one, and the other way round.
    ok = read.has_value();
    if (!read && read.error() == Fault::mistyped) {
        return {};
    }
    return read;
}

// Reads the members of an object whose keys are listed in `keys`: each known key goes to
// `member` with its index, every other one is read and dropped. Mistyped when a known key is
// missing, null or fails to decode; of two equal keys the later one counts.
template <std::size_t N, class Member>
Read<void> readKnownMembers(ondemand::value& value, const std::array<std::string_view, N>& keys, Member&& member)
{
    // Starts out all false, so a key that does not occur looks the same at the end as one that
    // failed to decode.
    std::array<bool, N> decoded{};
    auto read = json::forEachMember(value, [&](std::string_view key, ondemand::value& memberValue) -> Read<void> {
        const auto known = std::find(keys.begin(), keys.end(), key);
        if (known == keys.end()) {
            return json::skip(memberValue);
        }
        const auto index = static_cast<std::size_t>(known - keys.begin());
        auto memberRead = requireNotNull(memberValue);
        if (memberRead) {
            memberRead = member(index, memberValue);
        }
        // A mistyped member only clears its entry here and the walk goes on, so broken JSON
        // further along is still found and reported as such.
        return noting(memberRead, decoded[index]);
    });
    if (!read) {
        return read;
    }
    // Judged after the last member, because a later duplicate can still change an entry. On
    // failure the target may be partly filled, so callers must not use it.
    if (std::find(decoded.begin(), decoded.end(), false) != decoded.end()) {
        return mistyped();
    }
    return {};
}

// The order must match the targets array in readSamples, which is indexed by position in this
// list.
constexpr std::array<std::string_view, 3> sampleKeys{"elapsed", "pitchDegrees", "neckLoadKg"};

Read<void> readSamples(ondemand::value& value, QList<SessionSample>& samples)
{
    // A second "samples" member in the same record must replace the first, not add to it.
    samples.clear();
    // Sized once: a backup holds millions of points, and lists grown point by point would
    // copy them and hold spare room. The count is of elements not yet read, so it is capped:
    // a file of bare numbers must not reserve memory for points it does not hold. A longer
    // series than the cap (days of points at the recorded spacing) grows as it is read.
    static constexpr std::size_t largestReservation = std::size_t{1} << 16;
    // Receives the element count before the points are read. A count of 5,000,000 reserves room
    // for 65,536 points; a count of 800 reserves exactly 800.
    const auto sized = [&samples](std::size_t count) {
        samples.reserve(static_cast<qsizetype>(std::min(count, largestReservation)));
    };
    return json::forEachElement(
        value,
        [&samples](ondemand::value& element) -> Read<void> {
            SessionSample sample;
            auto read = readKnownMembers(element, sampleKeys, [&sample](std::size_t index, ondemand::value& number) {
                double* const targets[] = {&sample.elapsed, &sample.pitchDegrees, &sample.neckLoadKg};
                return readNumber(number, *targets[index]);
            });
            // A point is kept only when all three of its numbers decoded. Otherwise the fault is
            // returned and the whole "samples" member counts as undecoded.
            if (read) {
                samples.append(sample);
            }
            return read;
        },
        sized);
}

// Positions here are the case numbers in readRecord, so the two must change together. Every key
// listed is mandatory: adding one makes files without it unreadable, while a key that is not
// listed is silently dropped.
constexpr std::array<std::string_view, 13> recordKeys{"id", "startDate", "endDate", "goodPostureDuration",
    "poorPostureDuration", "warningCount", "longestGoodStreak", "longestPoorStreak", "averagePitchDelta",
    "sensitivityRaw", "averageNeckLoadKg", "samples", "breaksTaken"};

Read<void> readRecord(ondemand::value& value, SessionBackupRecord& record)
{
    return readKnownMembers(value, recordKeys, [&record](std::size_t index, ondemand::value& member) -> Read<void> {
        switch (index) {
        case 0:
            return readUuid(member, record.id);
        case 1:
            return readDate(member, record.startDate);
        case 2:
            return readDate(member, record.endDate);
        case 3:
            return readNumber(member, record.goodPostureDuration);
        case 4:
            return readNumber(member, record.poorPostureDuration);
        case 5:
            return readInteger(member, record.warningCount);
        case 6:
            return readNumber(member, record.longestGoodStreak);
        case 7:
            return readNumber(member, record.longestPoorStreak);
        case 8:
            return readNumber(member, record.averagePitchDelta);
        case 9:
            return readText(member, record.sensitivityRaw);
        case 10:
            return readNumber(member, record.averageNeckLoadKg);
        case 11:
            return readSamples(member, record.samples);
        // Stands for index 12, "breaksTaken". A key appended to recordKeys without its own case
        // would also end up here and overwrite the count.
        default:
            return readInteger(member, record.breaksTaken);
        }
    });
}

// Where decoded records go: a list for decode, a planner for decodeAndPlan. `restart` drops
// what came before when a second "sessions" member replaces the first.
template <class Sink>
concept RecordSink = requires(Sink sink, SessionBackupRecord record) {
    sink.restart();
    sink.add(std::move(record));
};

// What decode checks, in its order, over one pass: the bytes must be JSON, then an object,
// then carry the format and a supported schema version, then decode as a whole.
template <RecordSink Sink>
std::expected<SessionBackupDocument, SessionBackupError> readBackup(
    const QByteArray& data, qint64 sizeLimit, Sink& sink)
{
    // Refused before any parsing. A file of exactly sizeLimit bytes is still accepted.
    if (data.size() > sizeLimit) {
        return std::unexpected(SessionBackupError::tooLarge(data.size(), sizeLimit));
    }
    // Filled with the header members only. The records go to the sink, so the document returned
    // has no sessions until decode puts them in.
    SessionBackupDocument header;
    bool isObject = false;
    bool isBackup = false;
    // Stays empty when the member is missing or is not an integer; both are treated alike after
    // the walk.
    std::optional<qint64> version;
    bool hasExportDate = false;
    bool hasAppVersion = true; // optional
    bool hasSessions = false;
    qsizetype recordCount = 0;

    // Each member sets its own outcome, so of two equal keys the later one counts.
    const auto member = [&](std::string_view key, ondemand::value& value) -> Read<void> {
        if (key == "format") {
            const auto text = json::readString(value);
            isBackup = text
                && *text
                    == std::string_view(SessionBackupDocument::formatIdentifier.data(),
                        static_cast<std::size_t>(SessionBackupDocument::formatIdentifier.size()));
            // A format that is not a string is no fault here. It leaves isBackup false, so the
            // file is reported as not being a backup once the whole text has proved to be JSON.
            return !text && text.error() == Fault::notJson ? Read<void>(std::unexpected(Fault::notJson)) : Read<void>();
        }
        if (key == "schemaVersion") {
            const auto integer = json::readInt64(value);
            version = integer ? std::optional(*integer) : std::nullopt;
            return !integer && integer.error() == Fault::notJson ? Read<void>(std::unexpected(Fault::notJson))
                                                                 : Read<void>();
        }
        if (key == "exportedAt") {
            auto read = requireNotNull(value);
            if (read) {
                read = readDate(value, header.exportedAt);
            }
            return noting(read, hasExportDate);
        }
        if (key == "appVersion") {
            // Drops the text of an earlier duplicate, so that a later null really means no
            // version.
            header.appVersion.reset();
            const auto isNull = json::readNull(value);
            // A null is as good as a missing member and keeps hasAppVersion true. Any other value
            // must be a string, or the file is refused below.
            if (!isNull || *isNull) {
                hasAppVersion = isNull.has_value();
                return isNull ? Read<void>() : Read<void>(std::unexpected(isNull.error()));
            }
            QString text;
            const auto read = noting(readText(value, text), hasAppVersion);
            if (hasAppVersion) {
                header.appVersion = std::move(text);
            }
            return read;
        }
        if (key != "sessions") {
            return json::skip(value);
        }
        // A second "sessions" member replaces the first, so the count and the sink must start over
        // together; otherwise the count could hide an empty second list.
        recordCount = 0;
        sink.restart();
        auto read = requireNotNull(value);
        if (read) {
            bool recordsDecode = true;
            read = json::forEachElement(value, [&](ondemand::value& element) -> Read<void> {
                // After the first bad record the file is already refused, so the rest are not
                // decoded. They are still walked, because broken JSON among them must be noticed.
                if (!recordsDecode) {
                    return json::skip(element);
                }
                SessionBackupRecord record;
                const auto decoded = noting(readRecord(element, record), recordsDecode);
                if (recordsDecode) {
                    // Records before a bad one have already reached the sink. That does no harm,
                    // because both callers discard what the sink holds when readBackup returns an
                    // error.
                    ++recordCount;
                    sink.add(std::move(record));
                }
                return decoded;
            });
            // Carries the bad record over to the member as a whole, so that noting sets
            // hasSessions to false.
            if (read && !recordsDecode) {
                read = mistyped();
            }
        }
        return noting(read, hasSessions);
    };

    // Some editors put a UTF-8 byte-order mark first when they save; it is no part of the JSON.
    const qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // simdjson needs readable padding after the text. The input and the parser both have to live
    // until readDocument returns, since the values handed to the callbacks refer to them.
    const json::PaddedInput input(data, start);
    ondemand::parser parser;
    const auto read = json::readDocument(parser, input, [&](ondemand::value& root) -> Read<void> {
        ondemand::json_type type{};
        // Noted before the members are walked, so that a root such as an array or a number is
        // still recognised after the walk has failed.
        isObject = root.type().get(type) == simdjson::SUCCESS && type == ondemand::json_type::object;
        return json::forEachMember(root, member);
    });
    // Only broken JSON ends it here. A mistyped result falls through, and the flags below decide
    // which error the user gets.
    if (!read && read.error() == Fault::notJson) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    if (!isObject) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    // Asked before the version, so a foreign JSON file is reported as no backup whatever its
    // schemaVersion says.
    if (!isBackup) {
        return std::unexpected(SessionBackupError::notABackup());
    }
    if (!version || *version < 1) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    // Asked before the completeness check: a file from a newer schema may lack members required
    // here and should be called unsupported, not malformed.
    if (*version > SessionBackupDocument::currentSchemaVersion) {
        return std::unexpected(
            SessionBackupError::unsupportedSchemaVersion(*version, SessionBackupDocument::currentSchemaVersion));
    }
    // Versions 1 and 2 read the same way.
    if (!hasExportDate || !hasAppVersion || !hasSessions) {
        return std::unexpected(SessionBackupError::malformedFile());
    }
    // Reached only with a valid but empty list. A null or mistyped "sessions" was already refused
    // above as malformed.
    if (recordCount == 0) {
        return std::unexpected(SessionBackupError::noSessions());
    }
    header.schemaVersion = *version;
    return header;
}

// Borrows the caller's list, which must outlive the sink.
struct RecordList {
    QList<SessionBackupRecord>& records;
    void restart() { records.clear(); }
    void add(SessionBackupRecord record) { records.append(std::move(record)); }
};

// Borrows `existing`, which must outlive the sink. It has to be declared before `planner`, because
// members are initialised in that order and the planner is built from it.
struct RecordPlanner {
    const QHash<QUuid, SessionBackupRecord>& existing;
    SessionImportOutcome::Planner planner{existing};
    void restart() { planner = SessionImportOutcome::Planner(existing); }
    void add(SessionBackupRecord record) { planner.add(std::move(record)); }
};

// ---- Writing: pretty-printed by hand, keys in sorted order, two spaces per level.

class PrettyWriter {
public:
    // Writes into memory, or, when `device` is given, hands the text to it a piece at a time.
    PrettyWriter(qint64 sizeLimit, QIODevice* device)
        : m_sizeLimit(sizeLimit)
        , m_device(device)
    {
        // A piece is handed on only between records, so the buffer runs past one piece by up to a
        // whole record. Twice the size leaves room for that without growing.
        if (m_device) {
            m_out.reserve(2 * pieceSize);
        }
    }

    QByteArray& bytes() { return m_out; }
    bool failed() const { return m_failed; }
    // Counts the text already on the device as well as what is still held. Text of exactly the
    // limit passes.
    bool overLimit() const { return m_handedOn + m_out.size() > m_sizeLimit; }

    // In memory, room for about `size` bytes in all, capped just past the limit: growing a
    // buffer of a few hundred megabytes copies it again and again.
    void expect(qint64 size)
    {
        if (!m_device) {
            // Only a reservation: a guess that is too low costs copying, not correctness.
            m_out.reserve(std::min(size, m_sizeLimit + 1));
        }
    }

    // Hands a full piece to the device; false when the device refuses it.
    bool handOnFullPiece() { return m_out.size() < pieceSize || handOn(); }
    bool handOn()
    {
        // Without a device there is nothing to hand on, and the text stays in the buffer for
        // bytes().
        if (!m_device || m_out.isEmpty()) {
            return true;
        }
        // A partial write counts as a refusal, because the rest is not tried again.
        if (m_device->write(m_out) != m_out.size()) {
            return false;
        }
        m_handedOn += m_out.size();
        m_out.resize(0); // keeps the allocation for the next piece
        return true;
    }
    SessionBackupError deviceFailure() const
    {
        return SessionBackupError::writeFailed(m_device ? m_device->errorString() : QString());
    }

    // Opening writes the bracket alone. Inside another container key must come first, with a name
    // or null, to supply the comma, the line break and the indentation; the root object needs
    // none.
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
        // The name is written as it stands, without escaping, so it must not contain quotes,
        // backslashes or control characters.
        if (name) {
            m_out += '"';
            m_out += name;
            m_out += "\": ";
        }
    }

    void number(const char* name, double value)
    {
        key(name);
        // JSON has no notation for NaN or infinity. The member is left without a value, so the
        // text is unusable from here on and the caller must look at failed().
        if (!std::isfinite(value)) {
            m_failed = true;
            return;
        }
        std::array<char, 32> buffer{};
        // Gives the shortest text that reads back as the same double, whatever the locale. The
        // longest takes 24 characters, so 32 are enough and the error code need not be checked.
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        m_out.append(buffer.data(), written.ptr - buffer.data());
    }

    void integer(const char* name, qint64 value)
    {
        key(name);
        // The longest qint64 takes 20 characters, sign included.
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
        // Checked before anything is appended, so a refused point leaves no half-written object
        // behind.
        if (!std::isfinite(sample.elapsed) || !std::isfinite(sample.pitchDegrees)
            || !std::isfinite(sample.neckLoadKg)) {
            m_failed = true;
            return;
        }
        // Each number needs its own buffer, because the views passed on below point into all three
        // at once.
        std::array<std::array<char, 32>, 3> texts{};
        const auto text = [&texts](std::size_t index, double value) {
            const char* end = std::to_chars(texts[index].data(), texts[index].data() + texts[index].size(), value).ptr;
            return std::string_view(texts[index].data(), static_cast<std::size_t>(end - texts[index].data()));
        };
        point(SessionSample::WrittenPoint{
            .elapsed = text(0, sample.elapsed),
            .pitchDegrees = text(1, sample.pitchDegrees),
            .neckLoadKg = text(2, sample.neckLoadKg),
        });
    }

    // A point from the texts of its numbers, each a JSON number of at most 40 characters.
    void point(const SessionSample::WrittenPoint& texts)
    {
        // Nothing below checks bounds, so the size rests on the 40-character limit and the
        // nesting. At depth 4, where writeRecord puts the points, three texts of 40 make at most
        // 217 characters. Longer texts, more members or deeper nesting need a new count.
        std::array<char, 512> buffer{};
        char* p = buffer.data();
        const auto put = [&p](std::string_view text) {
            std::memcpy(p, text.data(), text.size());
            p += text.size();
        };
        const auto indent = [&p](int depth) {
            std::memset(p, ' ', static_cast<std::size_t>(depth) * 2);
            p += 2 * depth;
        };
        const auto member = [&](std::string_view name, std::string_view value, bool last) {
            indent(m_depth + 1);
            put(name);
            put(value);
            put(last ? "\n" : ",\n");
        };
        // Does by hand what key(nullptr) and openObject would do, so it must also update
        // m_firstInContainer: the next point needs its comma, and closeArray its line break.
        put(m_firstInContainer ? "\n" : ",\n");
        m_firstInContainer = false;
        indent(m_depth);
        put("{\n");
        member("\"elapsed\": ", texts.elapsed, false);
        member("\"neckLoadKg\": ", texts.neckLoadKg, false);
        member("\"pitchDegrees\": ", texts.pitchDegrees, true);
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
        // Lowered before the line break, so the bracket lines up with the line that opened the
        // container.
        --m_depth;
        if (!m_firstInContainer) {
            newLine();
        }
        m_out += bracket;
        // The closed container is itself an element of its parent, so whatever follows it needs a
        // comma.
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
            // char may be signed. Without the cast, the bytes of a non-ASCII character would be
            // negative, pass as control characters and be escaped one by one.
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

    // One MiB, the amount that has to gather before handOnFullPiece writes to the device.
    static constexpr qsizetype pieceSize = qsizetype{1} << 20;

    QByteArray m_out;
    qint64 m_sizeLimit = 0;
    QIODevice* m_device = nullptr;
    qint64 m_handedOn = 0;
    int m_depth = 0;
    bool m_firstInContainer = true;
    // Once set it stays set, so one check after a record covers everything written before it.
    bool m_failed = false;
};

// A number text that reads as the double it was written from, whatever that was: no exponent
// and at most 40 characters can neither overflow nor fall below the smallest normal double.
bool keepsItsValue(std::string_view number)
{
    // "36.5" is copied as it stands; "1e-3" is not, and sends its series through decoding. The
    // length limit also keeps the text within the buffer in PrettyWriter::point.
    return number.size() <= 40 && std::ranges::none_of(number, [](char c) { return c == 'e' || c == 'E'; });
}

// The points of a stored series as its texts give them, when every number keeps its value.
std::optional<std::vector<SessionSample::WrittenPoint>> copyablePoints(const QByteArray& storedSeries)
{
    auto points = SessionSample::writtenPoints(storedSeries);
    if (!points) {
        return std::nullopt;
    }
    for (const SessionSample::WrittenPoint& point : *points) {
        // One number that cannot be copied rejects the whole series, so a series is either copied
        // throughout or decoded throughout.
        if (!keepsItsValue(point.elapsed) || !keepsItsValue(point.pitchDegrees) || !keepsItsValue(point.neckLoadKg)) {
            return std::nullopt;
        }
    }
    return points;
}

// The "samples" member over decoded samples or over the texts of stored points.
template <class Points>
void writeSamples(PrettyWriter& writer, const Points& points)
{
    if (points.empty()) {
        writer.emptyArray("samples");
        return;
    }
    writer.key("samples");
    writer.openArray();
    for (const auto& point : points) {
        writer.point(point);
    }
    writer.closeArray();
}

void writeStoredSeries(PrettyWriter& writer, const QByteArray& storedSeries)
{
    // Copying the texts saves turning millions of numbers into doubles and back. The slower path
    // formats them afresh.
    if (const auto points = copyablePoints(storedSeries)) {
        writeSamples(writer, *points);
    } else {
        writeSamples(writer, SessionSample::decodeSeries(storedSeries));
    }
}

// The calls stand in sorted key order because the writer does not sort. A member added here must
// also go into recordKeys, or reading will drop it.
void writeRecord(PrettyWriter& writer, const SessionBackupDocument::OutgoingRecord& outgoing)
{
    const SessionBackupRecord& record = outgoing.record;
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
    // A stored series takes precedence: when it is not empty, record.samples is ignored.
    if (outgoing.storedSeries.isEmpty()) {
        writeSamples(writer, record.samples);
    } else {
        writeStoredSeries(writer, outgoing.storedSeries);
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
    // Rounds to the nearest millisecond, so finer parts of a date do not survive a round trip:
    // .123456789 is written as .123.
    const qint64 milliseconds = std::llround(seconds * 1000.0);
    if (milliseconds >= endSecond * 1000) {
        return std::nullopt; // rounded up into the year 10000
    }
    constexpr qint64 millisecondsPerDay = secondsPerDay * 1000;
    qint64 days = milliseconds / millisecondsPerDay;
    qint64 ofDay = milliseconds % millisecondsPerDay;
    // Division truncates toward zero, so a time before 2001 must borrow a day. For -0.75 seconds,
    // -750 ms gives day 0 and -750, corrected to day -1 and 86,399,250, which is
    // 2000-12-31T23:59:59.250Z.
    if (ofDay < 0) {
        ofDay += millisecondsPerDay;
        --days;
    }
    const CivilDate civil = civilFromDays(days + referenceDay);
    std::array<char, 32> buffer{};
    // The range check above keeps the year within four digits, so the text has exactly 24
    // characters, a length parseDate accepts.
    const int length = std::snprintf(buffer.data(), buffer.size(), "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ",
        static_cast<long long>(civil.year), civil.month, civil.day, static_cast<long long>(ofDay / 3'600'000),
        static_cast<long long>(ofDay / 60'000 % 60), static_cast<long long>(ofDay / 1000 % 60),
        static_cast<long long>(ofDay % 1000));
    return QByteArray(buffer.data(), length);
}

std::expected<SessionBackupDocument, SessionBackupError> SessionBackupDocument::decode(
    const QByteArray& data, qint64 sizeLimit)
{
    QList<SessionBackupRecord> records;
    RecordList sink{records};
    auto document = readBackup(data, sizeLimit, sink);
    if (document) {
        // Done only on success; after an error the records gathered so far are dropped with the
        // list.
        document->sessions = std::move(records);
    }
    return document;
}

std::expected<SessionImportOutcome::Plan, SessionBackupError> SessionBackupDocument::decodeAndPlan(
    const QByteArray& data, const QHash<QUuid, SessionBackupRecord>& existing, qint64 sizeLimit)
{
    // Records go straight into the plan as they are decoded, so no list of the whole backup is
    // held here beside it.
    RecordPlanner sink{existing};
    if (auto document = readBackup(data, sizeLimit, sink); !document) {
        return std::unexpected(document.error());
    }
    return std::move(sink.planner).finish();
}

std::expected<QByteArray, SessionBackupError> SessionBackupDocument::encode(qint64 sizeLimit) const
{
    // An empty storedSeries makes writeRecord use the decoded samples of the session.
    return encode(
        sessions.size(),
        [this](qsizetype index) { return OutgoingRecord{.record = sessions[index], .storedSeries = {}}; }, sizeLimit);
}

namespace {

std::expected<void, SessionBackupError> writeDocument(PrettyWriter& writer, const SessionBackupDocument& header,
    qsizetype recordCount, const SessionBackupDocument::RecordSource& recordAt)
{
    const auto tooLarge = [] {
        return SessionBackupError::writeFailed(
            QStringLiteral("The backup would be larger than 1 GiB, the largest backup Stelvane can read back."));
    };
    const auto unwritable = [] {
        return SessionBackupError::writeFailed(
            QStringLiteral("A session holds a date or a number that can't be written to a backup."));
    };
    const auto checked = [&]() -> std::expected<void, SessionBackupError> {
        // Asked before the size, so a record with an unwritable value is reported for that even if
        // it also passes the limit.
        if (writer.failed()) {
            return std::unexpected(unwritable());
        }
        // Stop early: a history that outgrows the limit should not first fill memory or disk.
        if (writer.overLimit()) {
            return std::unexpected(tooLarge());
        }
        return {};
    };

    // As in writeRecord, the members follow in sorted order by hand, from "appVersion" to
    // "sessions".
    writer.openObject();
    if (header.appVersion) {
        writer.string("appVersion", *header.appVersion);
    }
    writer.date("exportedAt", header.exportedAt);
    writer.string("format", header.format);
    writer.integer("schemaVersion", header.schemaVersion);
    if (recordCount == 0) {
        writer.emptyArray("sessions");
    } else {
        writer.key("sessions");
        writer.openArray();
        for (qsizetype index = 0; index < recordCount; ++index) {
            const auto record = recordAt(index);
            // The error of the source is passed on as it is. With a device, earlier pieces may
            // already have been written by then, so on failure the caller is left with an
            // incomplete output.
            if (!record) {
                return std::unexpected(record.error());
            }
            if (index == 0) {
                // About 140 bytes a point; sessions of one history are alike enough for a guess.
                const qint64 points
                    = record->storedSeries.isEmpty() ? record->record.samples.size() : record->storedSeries.size() / 60;
                // With 1,000 points in the first of 200 records this asks for (2048 + 150,000) *
                // 200 = 30,409,600 bytes. A stored series of 60,000 bytes counts as 1,000 points.
                writer.expect((2048 + 150 * points) * recordCount);
            }
            writeRecord(writer, *record);
            // Comes before the text is handed on, so a record that failed or broke the limit does
            // not reach the device.
            if (auto ok = checked(); !ok) {
                return ok;
            }
            if (!writer.handOnFullPiece()) {
                return std::unexpected(writer.deviceFailure());
            }
        }
        writer.closeArray();
    }
    writer.closeObject();
    // Needed again after the loop: the closing brackets add to the size, and with no records this
    // is the only check of the header, including its date.
    if (auto ok = checked(); !ok) {
        return ok;
    }
    // Writes the last piece, which is usually less than a full one. In memory it does nothing and
    // succeeds.
    if (!writer.handOn()) {
        return std::unexpected(writer.deviceFailure());
    }
    return {};
}

} // namespace

std::expected<QByteArray, SessionBackupError> SessionBackupDocument::encode(
    qsizetype recordCount, const RecordSource& recordAt, qint64 sizeLimit) const
{
    PrettyWriter writer(sizeLimit, nullptr);
    if (auto written = writeDocument(writer, *this, recordCount, recordAt); !written) {
        return std::unexpected(written.error());
    }
    // Moves the text out instead of copying it; the writer is not used afterwards.
    return std::move(writer.bytes());
}

std::expected<void, SessionBackupError> SessionBackupDocument::encode(
    QIODevice& device, qsizetype recordCount, const RecordSource& recordAt, qint64 sizeLimit) const
{
    // The device must already be open for writing. It is neither flushed nor closed here, so that
    // stays with the caller.
    PrettyWriter writer(sizeLimit, &device);
    return writeDocument(writer, *this, recordCount, recordAt);
}

} // namespace stelvane
