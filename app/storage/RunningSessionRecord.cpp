/*
 * Turns sessions the store does not hold into one size-limited JSON text, writes it whole to a
 * file, and at start reads it back strictly and hands the sessions to the history. Writing goes
 * through partsOf, which encodes the head and each session apart, then fit, which picks what stays
 * within the limit, then assemble, which joins the picked parts. Reading goes through decode into
 * sessionFromJson, where one bad value refuses the whole record. The members m_written and
 * m_encoded carry what one write learned to the next, and remove clears both. In moveIntoStore the
 * save has to succeed before the record is removed.
 */
#include "app/storage/RunningSessionRecord.h"

#include "app/foundation/AsidePath.h"
#include "app/foundation/Json.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/foundation/PrivateFile.h"
#include "app/foundation/RegularFile.h"
#include "app/storage/HistoryStore.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {

namespace {

// The member names of a session object, shared by sessionToJson and sessionFromJson. Each is
// required on reading, so renaming one without a new version makes records already on disk count
// as damaged.
const QString idKey = QStringLiteral("id");
const QString startKey = QStringLiteral("startDate");
const QString endKey = QStringLiteral("endDate");
const QString goodKey = QStringLiteral("goodPostureDuration");
const QString poorKey = QStringLiteral("poorPostureDuration");
const QString warningsKey = QStringLiteral("warningCount");
const QString goodStreakKey = QStringLiteral("longestGoodStreak");
const QString poorStreakKey = QStringLiteral("longestPoorStreak");
const QString pitchKey = QStringLiteral("averagePitchDelta");
const QString sensitivityKey = QStringLiteral("sensitivity");
const QString loadKey = QStringLiteral("averageNeckLoadKg");
const QString seriesKey = QStringLiteral("series");
const QString breaksKey = QStringLiteral("breaksTaken");

const QString formatKey = QStringLiteral("format");
const QString versionKey = QStringLiteral("version");
const QString keptAtKey = QStringLiteral("keptAt");
// The names "running" and "unsaved" are spelled out again in runningMember and unsavedMember, and
// both spellings must agree. As "running" is optional in decode, a mismatch there would read as no
// running session rather than as an error.
const QString runningKey = QStringLiteral("running");
const QString unsavedKey = QStringLiteral("unsaved");

// Takes the error number as an argument so that callers can pass errno straight after the failing
// call, before another call changes it.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Collects a JSON object's values and keeps the first that cannot be encoded.
class ObjectWriter {
public:
    // After the first failure every later put does nothing, so a caller can put all members in a
    // row and check once, in result(). The message starts with the key, which tells which value
    // could not be encoded.
    void put(const QString& key, json::Result<QJsonValue> value)
    {
        if (m_error) {
            return;
        }
        if (!value) {
            m_error = QStringLiteral("%1: %2").arg(key, value.error().message);
            return;
        }
        m_object.insert(key, *value);
    }
    void put(const QString& key, const QJsonValue& value) { put(key, json::Result<QJsonValue>(value)); }

    std::expected<QJsonObject, QString> result() const
    {
        if (m_error) {
            return std::unexpected(*m_error);
        }
        return m_object;
    }

private:
    QJsonObject m_object;
    std::optional<QString> m_error;
};

// The series is stored as encoded bytes, so it is decoded and written out again as an array of
// points. A point that cannot be encoded fails the whole session, before any other member is
// looked at.
std::expected<QJsonObject, QString> sessionToJson(const PostureSession& session)
{
    QJsonArray series;
    for (const SessionSample& sample : SessionSample::decodeSeries(session.sampleSeriesData)) {
        auto point = sample.toJson();
        if (!point) {
            return std::unexpected(QStringLiteral("%1: %2").arg(seriesKey, point.error().message));
        }
        series.append(*point);
    }
    ObjectWriter writer;
    writer.put(idKey, QJsonValue(session.id.toString(QUuid::WithoutBraces)));
    writer.put(startKey, json::fromDate(session.startDate));
    writer.put(endKey, json::fromDate(session.endDate));
    writer.put(goodKey, json::fromDouble(session.goodPostureDuration));
    writer.put(poorKey, json::fromDouble(session.poorPostureDuration));
    writer.put(warningsKey, QJsonValue(session.warningCount));
    writer.put(goodStreakKey, json::fromDouble(session.longestGoodStreak));
    writer.put(poorStreakKey, json::fromDouble(session.longestPoorStreak));
    writer.put(pitchKey, json::fromDouble(session.averagePitchDelta));
    writer.put(sensitivityKey, json::fromEnum(session.sensitivity()));
    writer.put(loadKey, json::fromDouble(session.averageNeckLoadKg));
    writer.put(seriesKey, QJsonValue(series));
    writer.put(breaksKey, QJsonValue(session.breaksTaken));
    return writer.result();
}

// Accepts only the form sessionToJson writes, apart from letter case. QUuid also parses an
// identifier in braces, so the parsed value is written out again without braces and compared with
// the lower-cased text: "{...}" parses but does not match. The null identifier is refused as well.
json::Result<QUuid> toIdentifier(const QJsonValue& value)
{
    auto text = json::toString(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    const QUuid id = QUuid::fromString(*text);
    if (id.isNull() || id.toString(QUuid::WithoutBraces) != text->toLower()) {
        return std::unexpected(json::Error{QStringLiteral("expected a session identifier")});
    }
    return id;
}

json::Result<double> toFinite(const QJsonValue& value)
{
    auto number = json::toDouble(value);
    if (number && !std::isfinite(*number)) {
        return std::unexpected(json::Error{QStringLiteral("expected a finite number")});
    }
    return number;
}

json::Result<Date> toFiniteDate(const QJsonValue& value)
{
    auto seconds = toFinite(value);
    if (!seconds) {
        return std::unexpected(seconds.error());
    }
    return Date{*seconds};
}

json::Result<double> toNonNegative(const QJsonValue& value)
{
    auto number = toFinite(value);
    if (number && *number < 0.0) {
        return std::unexpected(json::Error{QStringLiteral("expected a number of at least 0")});
    }
    return number;
}

json::Result<qint64> toCount(const QJsonValue& value)
{
    auto count = json::toInt64(value);
    if (count && *count < 0) {
        return std::unexpected(json::Error{QStringLiteral("expected a count of at least 0")});
    }
    return count;
}

// Zero is refused too, unlike in toNonNegative.
json::Result<double> toLoad(const QJsonValue& value)
{
    auto load = toFinite(value);
    if (load && !(*load > 0.0)) {
        return std::unexpected(json::Error{QStringLiteral("expected a load above 0")});
    }
    return load;
}

// The series as the store keeps it.
json::Result<QByteArray> toSeries(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::unexpected(json::Error{QStringLiteral("expected an array of points")});
    }
    const QJsonArray points = value.toArray();
    // An empty array becomes empty bytes, not the encoding of an empty list.
    if (points.isEmpty()) {
        return QByteArray();
    }
    QList<SessionSample> samples;
    samples.reserve(points.size());
    for (const QJsonValue& point : points) {
        auto sample = SessionSample::fromJson(point);
        if (!sample) {
            return std::unexpected(sample.error());
        }
        samples.append(*sample);
    }
    return SessionSample::encodeSeries(samples);
}

// Reads all members first and checks for an error once, then applies the rule that spans two
// members, the order of the dates. The session is returned only when everything held, so callers
// never see one that is partly filled.
json::Result<PostureSession> sessionFromJson(const QJsonValue& value)
{
    if (!value.isObject()) {
        return std::unexpected(json::Error{QStringLiteral("expected a session object")});
    }
    const QJsonObject object = value.toObject();
    json::ObjectReader reader(object);
    PostureSession session;
    // The session keeps the sensitivity as a raw value. Reading it into the enum first lets an
    // unknown level fail the record; the starting value here is never returned, since the key is
    // required.
    SensitivityLevel sensitivity = SensitivityLevel::balanced;
    reader.required(idKey, session.id, toIdentifier);
    reader.required(startKey, session.startDate, toFiniteDate);
    reader.required(endKey, session.endDate, toFiniteDate);
    reader.required(goodKey, session.goodPostureDuration, toNonNegative);
    reader.required(poorKey, session.poorPostureDuration, toNonNegative);
    reader.required(warningsKey, session.warningCount, toCount);
    reader.required(goodStreakKey, session.longestGoodStreak, toNonNegative);
    reader.required(poorStreakKey, session.longestPoorStreak, toNonNegative);
    // The pitch is a difference and may be negative, so it only has to be finite.
    reader.required(pitchKey, session.averagePitchDelta, toFinite);
    reader.required(sensitivityKey, sensitivity, json::toEnum<SensitivityLevel>);
    reader.required(loadKey, session.averageNeckLoadKg, toLoad);
    reader.required(seriesKey, session.sampleSeriesData, toSeries);
    reader.required(breaksKey, session.breaksTaken, toCount);
    if (reader.error()) {
        return std::unexpected(*reader.error());
    }
    // Equal dates pass: a session may have a length of zero.
    if (session.endDate < session.startDate) {
        return std::unexpected(json::Error{QStringLiteral("%1: before the start").arg(endKey)});
    }
    session.sensitivityRaw = toRaw(sensitivity);
    return session;
}

// One bad session refuses the whole list. The message gets the position in front, counted from 0:
// a third session that ends before it starts gives "2: endDate: before the start".
json::Result<QList<PostureSession>> toSessions(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::unexpected(json::Error{QStringLiteral("expected an array of sessions")});
    }
    QList<PostureSession> sessions;
    const QJsonArray array = value.toArray();
    for (qsizetype index = 0; index < array.size(); ++index) {
        auto session = sessionFromJson(array.at(index));
        if (!session) {
            return std::unexpected(json::Error{QStringLiteral("%1: %2").arg(index).arg(session.error().message)});
        }
        sessions.append(std::move(*session));
    }
    return sessions;
}

// The record's text is put together from parts encoded apart, so that a session that stays
// unsaved is encoded once: the head (format, version and keptAt, without its closing brace),
// then the running session and the list of unsaved ones.
const QByteArray runningMember = QByteArrayLiteral(",\"running\":");
const QByteArray unsavedMember = QByteArrayLiteral(",\"unsaved\":[");
const QByteArray recordEnd = QByteArrayLiteral("]}");

// Serializes a complete object and cuts off its last byte, the closing brace. The members that
// follow can then be appended as text, and recordEnd supplies the brace again. The head always
// holds members, which is why runningMember and unsavedMember may begin with a comma.
std::expected<QByteArray, QString> headOf(Date keptAt)
{
    ObjectWriter writer;
    writer.put(formatKey, QJsonValue(QString(RunningSessionRecord::formatIdentifier)));
    writer.put(versionKey, QJsonValue(RunningSessionRecord::currentVersion));
    writer.put(keptAtKey, json::fromDate(keptAt));
    auto object = writer.result();
    if (!object) {
        return std::unexpected(object.error());
    }
    return json::serialize(*object).chopped(1);
}

// `member` only labels the error, so that a failure tells whether the running session or an
// unsaved one could not be encoded.
std::expected<QByteArray, QString> textOf(const PostureSession& session, const QString& member)
{
    auto object = sessionToJson(session);
    if (!object) {
        return std::unexpected(QStringLiteral("%1: %2").arg(member, object.error()));
    }
    return json::serialize(*object);
}

// The encoded pieces of a record before any size limit is applied. `unsaved` has the order of
// Kept::unsaved, oldest first, and fit refers to its entries by index.
struct RecordParts {
    QByteArray head;
    std::optional<QByteArray> running;
    QList<QByteArray> unsaved;
};

// `unsavedText` encodes one unsaved session.
std::expected<RecordParts, QString> partsOf(const RunningSessionRecord::Kept& kept,
    const std::function<std::expected<QByteArray, QString>(const PostureSession&)>& unsavedText)
{
    // The running session is encoded afresh on every call; only the unsaved ones go through the
    // callback, which lets write reuse earlier text. The first session that cannot be encoded
    // fails the whole record, even if it would not have fitted later.
    RecordParts parts;
    auto head = headOf(kept.keptAt);
    if (!head) {
        return std::unexpected(head.error());
    }
    parts.head = std::move(*head);
    if (kept.running) {
        auto running = textOf(*kept.running, runningKey);
        if (!running) {
            return std::unexpected(running.error());
        }
        parts.running = std::move(*running);
    }
    parts.unsaved.reserve(kept.unsaved.size());
    for (const PostureSession& session : kept.unsaved) {
        auto text = unsavedText(session);
        if (!text) {
            return std::unexpected(text.error());
        }
        parts.unsaved.append(std::move(*text));
    }
    return parts;
}

// What of the parts goes into a record of at most `limit` bytes: the running session first,
// then the unsaved ones from the newest back, each that still fits.
struct Fitting {
    // False both when there is no running session and when it did not fit; only the second case
    // adds to leftOut.
    bool running = false;
    // Indices into the unsaved parts, oldest first.
    QList<qsizetype> unsaved;
    // Counts the running session too when it did not fit.
    qsizetype leftOut = 0;
    qint64 size = 0;
};

// Counts exact bytes, separators included, so that assemble produces a text of just `size` bytes.
// Say the head takes 86 bytes: with 12 for unsavedMember and 2 for recordEnd the size starts at
// 100. A running text of 39 plus its 11-byte member name makes 150. With a limit of 200 and
// unsaved texts of 20, 40 and 25 bytes, the newest makes 175, the middle one would need 41 more
// and is left out, and the oldest adds 21 for 196. The result is indices 0 and 2, with leftOut 1.
Fitting fit(const RecordParts& parts, qint64 limit)
{
    Fitting fitting;
    qint64 size = parts.head.size() + unsavedMember.size() + recordEnd.size();
    if (parts.running) {
        const qint64 running = runningMember.size() + parts.running->size();
        fitting.running = size + running <= limit;
        size += fitting.running ? running : 0;
        fitting.leftOut += fitting.running ? 0 : 1;
    }
    for (qsizetype index = parts.unsaved.size() - 1; index >= 0; --index) {
        // The extra byte is the comma between two sessions; the first one picked needs none.
        const qint64 added = parts.unsaved[index].size() + (fitting.unsaved.isEmpty() ? 0 : 1);
        if (size + added > limit) {
            ++fitting.leftOut;
            // Goes on to older sessions instead of stopping, as a shorter one may still fit in the
            // space that is left.
            continue;
        }
        size += added;
        // The walk runs from newest to oldest, so putting each index in front restores the
        // oldest-first order that the record keeps.
        fitting.unsaved.prepend(index);
    }
    fitting.size = size;
    return fitting;
}

RunningSessionRecord::Fitted assemble(const RecordParts& parts, qint64 limit)
{
    const Fitting fitting = fit(parts, limit);
    QByteArray text;
    text.reserve(fitting.size);
    text += parts.head;
    if (fitting.running) {
        text += runningMember;
        text += *parts.running;
    }
    text += unsavedMember;
    for (qsizetype index : fitting.unsaved) {
        // The indices are distinct, so comparing with the front one is enough to put a comma
        // before each session but the first.
        if (index != fitting.unsaved.front()) {
            text += ',';
        }
        text += parts.unsaved[index];
    }
    text += recordEnd;
    return {.text = text, .leftOut = fitting.leftOut};
}

// A user's exhausted quota counts as a full disk, although the disk itself may have room.
bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

QString RunningSessionRecord::pathBeside(const QString& storeFile)
{
    return storeFile + QStringLiteral(".session");
}

RunningSessionRecord::RunningSessionRecord(QString path, FileCalls calls)
    : m_path(std::move(path))
    , m_calls(std::move(calls))
{
}

// With the largest possible limit nothing is left out, so the count in the result can be dropped.
std::expected<QByteArray, QString> RunningSessionRecord::encode(const Kept& kept)
{
    auto fitted = encode(kept, std::numeric_limits<qint64>::max());
    if (!fitted) {
        return std::unexpected(fitted.error());
    }
    return fitted->text;
}

// Encodes every session anew, without the reuse that write has, but through the same partsOf and
// assemble, so the same sessions and limit give the same text.
std::expected<RunningSessionRecord::Fitted, QString> RunningSessionRecord::encode(const Kept& kept, qint64 limit)
{
    auto parts = partsOf(kept, [](const PostureSession& session) { return textOf(session, unsavedKey); });
    if (!parts) {
        return std::unexpected(parts.error());
    }
    return assemble(*parts, limit);
}

// The checks run in a fixed order: size, JSON, format, version, and only then the content. Format
// comes before version because the number means nothing in a file of another kind, and version
// comes before content because a later one may have other members.
std::expected<RunningSessionRecord::Kept, RunningSessionRecord::Unusable> RunningSessionRecord::decode(
    const QByteArray& data)
{
    const auto damaged = [](QString description) {
        return std::unexpected(Unusable{.reason = Unusable::Reason::damaged, .description = std::move(description)});
    };
    // The limit is checked here as well as in read, so data that reaches decode by another way is
    // held to it before it is parsed.
    if (data.size() > maximumFileSize) {
        return damaged(QStringLiteral("larger than %1 bytes").arg(maximumFileSize));
    }
    const auto object = json::parseObject(data);
    if (!object) {
        return damaged(object.error().message);
    }
    json::ObjectReader reader(*object);
    QString format;
    qint64 version = 0;
    reader.required(formatKey, format, json::toString);
    reader.required(versionKey, version, json::toInt64);
    if (reader.error()) {
        return damaged(reader.error()->message);
    }
    if (format != formatIdentifier) {
        return damaged(QStringLiteral("not a running-session record"));
    }
    if (version > currentVersion) {
        // Its rules are that version's: nothing of it is judged here.
        return std::unexpected(Unusable{
            .reason = Unusable::Reason::laterVersion, .description = QStringLiteral("version %1").arg(version)});
    }
    // Only versions below the current one get here, such as 0 or a negative number.
    if (version != currentVersion) {
        return damaged(QStringLiteral("version %1 is not known").arg(version));
    }
    Kept kept;
    reader.required(keptAtKey, kept.keptAt, toFiniteDate);
    // The key may be absent, which leaves `running` empty. The converter wraps the session in an
    // optional to match the field; a session that is present but breaks a rule still fails the
    // record.
    reader.optional(runningKey, kept.running, [](const QJsonValue& v) -> json::Result<std::optional<PostureSession>> {
        auto session = sessionFromJson(v);
        return session ? json::Result<std::optional<PostureSession>>(std::move(*session))
                       : std::unexpected(session.error());
    });
    reader.required(unsavedKey, kept.unsaved, toSessions);
    if (reader.error()) {
        return damaged(reader.error()->message);
    }
    return kept;
}

// Skips the file when the sessions are those of the last successful write, then encodes, fits and
// writes. The new state is remembered only after the commit, so each failure on the way makes the
// next call write again.
std::expected<RunningSessionRecord::Written, RunningSessionRecord::WriteFailure> RunningSessionRecord::write(
    const Kept& kept) const
{
    // keptAt is left out of the comparison. Otherwise a new time alone would force a write
    // although no session changed.
    if (m_written && sameValue(kept.running, m_written->running) && sameValue(kept.unsaved, m_written->unsaved)) {
        return Written{.unchanged = true, .leftOut = m_leftOut};
    }
    // Forgotten before anything can fail: if it stayed, a later call with the old sessions would
    // be reported as unchanged after a write that failed.
    m_written.reset();
    // Sessions that stayed unsaved since the last write keep the text it made of them.
    QHash<QUuid, qsizetype> earlier;
    for (qsizetype index = 0; index < m_encoded.size(); ++index) {
        // If an identifier occurs twice, the later entry replaces the earlier one. That costs at
        // most a new encoding, since the lookup below also compares the values.
        earlier.insert(m_encoded[index].session.id, index);
    }
    QList<EncodedSession> encoded;
    auto parts = partsOf(kept, [&](const PostureSession& session) -> std::expected<QByteArray, QString> {
        // The same identifier is not enough: a session whose values changed must be encoded again,
        // or the record would keep its old text. Both paths add to `encoded`, so it ends up
        // holding the unsaved sessions of this call and no others.
        if (const auto index = earlier.constFind(session.id);
            index != earlier.cend() && sameValue(m_encoded[*index].session, session)) {
            encoded.append(m_encoded[*index]);
            return encoded.back().text;
        }
        auto text = textOf(session, unsavedKey);
        if (text) {
            encoded.append({session, *text});
        }
        return text;
    });
    if (!parts) {
        return std::unexpected(WriteFailure{.description = parts.error()});
    }
    // Replaced only after partsOf is done, because the callback reads the old list. It happens
    // before the file is written, so the encodings survive a failed write, and it includes
    // sessions that fit leaves out, which may fit next time.
    m_encoded = std::move(encoded);
    const Fitted fitted = assemble(*parts, maximumFileSize);
    PrivateFile file(m_path, m_calls);
    // The steps stop at the first failure, and a short write counts as one, so an incomplete text
    // is never committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(fitted.text) != fitted.text.size() || !file.commit()) {
        return std::unexpected(
            WriteFailure{.description = file.errorString(), .diskFull = isDiskFull(file.systemError())});
    }
    m_written = kept;
    m_leftOut = fitted.leftOut;
    return Written{.unchanged = false, .leftOut = fitted.leftOut};
}

// Clears the remembered state before touching the file. Without that, a write of the same sessions
// after a removal would be taken as unchanged and leave no record on disk.
std::expected<void, QString> RunningSessionRecord::remove() const
{
    m_written.reset();
    m_encoded.clear();
    const QByteArray name = QFile::encodeName(m_path);
    if (m_calls.unlink(name.constData()) != 0 && errno != ENOENT) {
        return std::unexpected(systemError(errno));
    }
    return {};
}

// Keeps three outcomes apart: no file is an empty value, a file that cannot be read counts as
// damaged, just like bad content, and a later version is passed on from decode.
std::expected<std::optional<RunningSessionRecord::Kept>, RunningSessionRecord::Unusable>
RunningSessionRecord::read() const
{
    auto data = RegularFile::read(m_path, maximumFileSize);
    if (!data) {
        if (data.error().cause == RegularFile::Failure::Cause::missing) {
            return std::nullopt;
        }
        return std::unexpected(
            Unusable{.reason = Unusable::Reason::damaged, .description = data.error().description(maximumFileSize)});
    }
    auto kept = decode(*data);
    if (!kept) {
        return std::unexpected(kept.error());
    }
    return std::optional<Kept>(std::move(*kept));
}

std::expected<QString, QString> RunningSessionRecord::setAside() const
{
    const QByteArray from = QFile::encodeName(m_path);
    struct stat entry{};
    // lstat looks at the entry itself, without following a symbolic link. The rename below acts on
    // that same entry, so a link is moved and its target stays.
    if (::lstat(from.constData(), &entry) != 0) {
        return std::unexpected(systemError(errno));
    }
    const auto aside = asidePath(m_path, u"damaged", entry);
    if (!aside) {
        return std::unexpected(systemError(aside.error()));
    }
    if (m_calls.rename(from.constData(), QFile::encodeName(*aside).constData()) != 0) {
        return std::unexpected(systemError(errno));
    }
    return *aside;
}

// Reads the record, asks the history which of its sessions are missing, saves those and then
// removes the record. If the program ends between the last two steps, the next start finds the
// sessions stored and only has the removal left to do.
RunningSessionRecord::Recovery RunningSessionRecord::moveIntoStore(HistoryStore& history) const
{
    // A write cut short by a kill leaves its temporary copy beside the record.
    PrivateFile::removeLeftovers(m_path);
    const auto read = this->read();
    Recovery recovery;
    if (!read) {
        recovery.unusable = read.error().reason;
        if (read.error().reason == Unusable::Reason::laterVersion) {
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("The running-session record was written by a later version (%1); it is left in "
                                  "place for that version, and nothing was recovered from it")
                       .arg(read.error().description);
            // Returns before setAside, which is what keeps a later version's record under its own
            // name.
            return recovery;
        }
        qCWarning(lcPersistence).noquote()
            << QStringLiteral("The running-session record cannot be used (%1)").arg(read.error().description);
        if (const auto aside = setAside(); !aside) {
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("Setting the running-session record aside failed: %1").arg(aside.error());
        } else {
            recovery.keptAsidePath = *aside;
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("The running-session record was set aside as %1; nothing was recovered from it")
                       .arg(*aside);
        }
        return recovery;
    }
    if (!*read) {
        return recovery;
    }
    const Kept& kept = **read;
    // The running session goes last, after the finished ones, which are already oldest first.
    QList<PostureSession> sessions = kept.unsaved;
    if (kept.running) {
        sessions.append(*kept.running);
    }
    auto unstored = history.unstoredSessions(sessions);
    if (!unstored) {
        // Better a copy that reading collapses than a session lost.
        qCWarning(lcPersistence).noquote()
            << QStringLiteral("The store cannot tell which kept sessions it holds (%1); storing them all")
                   .arg(unstored.error().message);
        // Used when the store could not be asked: the list then comes from the kept sessions alone
        // and may include some that are already stored.
        unstored = history.uniqueSessions(sessions);
    }
    // The removal sits in the else branch, so it is tried only after a save that worked. The list
    // is not checked for being empty first, so a record whose sessions are all stored takes this
    // same path.
    if (const auto saved = history.recordSessions(*unstored); !saved) {
        // They stay pending in the history, which tries the save again; the record keeps them.
        qCWarning(lcPersistence).noquote()
            << QStringLiteral("Saving the kept sessions failed; the record stays for the next try: %1")
                   .arg(saved.error().message);
    } else if (const auto removed = remove(); !removed) {
        // Its sessions are stored now: the next start finds nothing new in it.
        qCWarning(lcPersistence).noquote()
            << QStringLiteral("Removing the running-session record failed: %1").arg(removed.error());
    }
    // Counts only what was handed to the history, and does so whether or not the save worked. With
    // three unsaved sessions and a running one kept, of which the store already held one unsaved,
    // `running` is set and unsavedCount is 2.
    for (const PostureSession& session : *unstored) {
        // The running session is found by identifier, since it may have been dropped from the list
        // as already stored and its position proves nothing.
        if (kept.running && session.id == kept.running->id) {
            recovery.running = session;
        } else {
            ++recovery.unsavedCount;
        }
    }
    if (recovery.running) {
        qCInfo(lcPersistence).noquote() << QStringLiteral(
            "Recovered the session that was running when Stelvane ended: %1 s monitored, %2 nudges")
                                               .arg(recovery.running->totalDuration(), 0, 'f', 0)
                                               .arg(recovery.running->warningCount);
    }
    if (recovery.unsavedCount > 0) {
        qCInfo(lcPersistence).noquote()
            << QStringLiteral("Recovered %1 finished session(s) whose save had failed").arg(recovery.unsavedCount);
    }
    // An unusable record has returned earlier, so an empty recovery here means that the record was
    // readable but had nothing new for the store.
    if (recovery.isEmpty()) {
        qCInfo(lcPersistence) << "The running-session record held only stored sessions";
    }
    return recovery;
}

} // namespace stelvane
