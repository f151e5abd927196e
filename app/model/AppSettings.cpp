/*
 * Converts the settings to and from a JSON object. One list of keys and members, visitFields(),
 * serves both directions: fromJson() runs a Reader over default settings, toJson() a Writer over
 * the current ones. Each visitor passes a value to the decode() or encode() overload for its type
 * and holds an error until the walk is over, when the caller gets either the whole result or that
 * error. Two kinds of field are read by looser or stricter rules than the rest but written like
 * any other.
 */
#include "app/model/AppSettings.h"

#include <type_traits>
#include <utility>

namespace stelvane {
namespace {

constexpr QStringView hasRequestedNotificationAuthorizationKey = u"hasRequestedNotificationAuthorization";

// An optional field stores its value type when present.
template <class T>
struct Stored {
    using type = T;
};
template <class T>
struct Stored<std::optional<T>> {
    using type = T;
};
// True just when Stored strips something off, which happens for std::optional alone.
template <class T>
constexpr bool isOptional = !std::is_same_v<typename Stored<T>::type, T>;

// One decoder and one encoder per stored type; enumerations with string raw values share one.
json::Result<bool> decode(const QJsonValue& value, std::type_identity<bool>)
{
    return json::toBool(value);
}
json::Result<double> decode(const QJsonValue& value, std::type_identity<double>)
{
    return json::toDouble(value);
}
json::Result<qint64> decode(const QJsonValue& value, std::type_identity<qint64>)
{
    return json::toInt64(value);
}

json::Result<Date> decode(const QJsonValue& value, std::type_identity<Date>)
{
    return json::toDate(value);
}

json::Result<QList<double>> decode(const QJsonValue& value, std::type_identity<QList<double>>)
{
    if (!value.isArray()) {
        return std::unexpected(json::Error{QStringLiteral("expected an array of numbers")});
    }
    const QJsonArray array = value.toArray();
    QList<double> numbers;
    numbers.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto number = json::toDouble(element);
        // One bad element rejects the whole list, so a shortened list is never taken for the
        // stored one.
        if (!number) {
            return std::unexpected(number.error());
        }
        numbers.append(*number);
    }
    return numbers;
}

// Stored as a number of seconds. A plain function wins over the enum template below on an equal
// match, so this type never goes through json::toEnum. A number that matches no known delay is an
// error, not rounded to a near one.
json::Result<WarningDelay> decode(const QJsonValue& value, std::type_identity<WarningDelay>)
{
    auto raw = json::toInt64(value);
    if (!raw) {
        return std::unexpected(raw.error());
    }
    if (auto delay = warningDelayFromSeconds(*raw)) {
        return *delay;
    }
    return std::unexpected(json::Error{QStringLiteral("unknown warning delay %1").arg(*raw)});
}

template <class E>
    requires std::is_enum_v<E>
json::Result<E> decode(const QJsonValue& value, std::type_identity<E>)
{
    return json::toEnum<E>(value);
}

json::Result<QJsonValue> encode(bool value)
{
    return QJsonValue(value);
}
json::Result<QJsonValue> encode(double value)
{
    return json::fromDouble(value);
}
json::Result<QJsonValue> encode(qint64 value)
{
    return QJsonValue(value);
}
json::Result<QJsonValue> encode(Date value)
{
    return json::fromDate(value);
}
json::Result<QJsonValue> encode(WarningDelay value)
{
    return QJsonValue(seconds(value));
}

json::Result<QJsonValue> encode(const QList<double>& numbers)
{
    QJsonArray array;
    for (double number : numbers) {
        auto encoded = json::fromDouble(number);
        if (!encoded) {
            return std::unexpected(encoded.error());
        }
        array.append(*encoded);
    }
    return QJsonValue(array);
}

template <class E>
    requires std::is_enum_v<E>
json::Result<QJsonValue> encode(E value)
{
    return json::fromEnum(value);
}

json::Error keyError(QStringView key, const json::Error& error)
{
    // Puts the key in front, so a failure in cueVolume reads "cueVolume: " and then the reason.
    return json::Error{QStringLiteral("%1: %2").arg(key, error.message)};
}

// The stored fields in declaration order, for both directions.
template <class Settings, class Visitor>
void visitFields(Settings& s, Visitor& v)
{
    // These keys are the stored format: renaming one here cuts off values already saved under the
    // old name. A new setting needs a line here to be both read and written.
    v.field(u"baselinePitch", s.baselinePitch);
    v.field(u"uprightGravity", s.uprightGravity);
    v.field(u"reclinedGravity", s.reclinedGravity);
    v.field(u"sensitivity", s.sensitivity);
    v.field(u"warningDelay", s.warningDelay);
    v.field(u"warningIntervalSeconds", s.warningIntervalSeconds);
    v.field(u"beepSound", s.beepSound);
    v.field(u"soundEnabled", s.soundEnabled);
    v.notificationsField(u"notificationsEnabled", s.notificationsEnabled);
    v.field(u"audioDuckingEnabled", s.audioDuckingEnabled);
    v.field(u"cueVolume", s.cueVolume);
    v.field(u"autoStartOnConnect", s.autoStartOnConnect);
    v.field(u"launchAtLoginEnabled", s.launchAtLoginEnabled);
    v.field(u"menuBarOnlyMode", s.menuBarOnlyMode);
    v.field(u"pauseWhenLocked", s.pauseWhenLocked);
    v.field(u"hasCompletedOnboarding", s.hasCompletedOnboarding);
    v.field(u"remindersEnabled", s.remindersEnabled);
    v.field(u"reminderHour", s.reminderHour);
    v.field(u"reminderMinute", s.reminderMinute);
    v.field(u"breakRemindersEnabled", s.breakRemindersEnabled);
    v.field(u"breakIntervalMinutes", s.breakIntervalMinutes);
    v.field(u"adaptiveSensitivityEnabled", s.adaptiveSensitivityEnabled);
    v.field(u"showSessionSummaryOnStop", s.showSessionSummaryOnStop);
    v.field(hasRequestedNotificationAuthorizationKey, s.hasRequestedNotificationAuthorization);
    v.lenientField(u"historyViewMode", s.historyViewMode);
    v.lenientField(u"appearanceMode", s.appearanceMode);
    v.field(u"streakReminderEnabled", s.streakReminderEnabled);
    v.field(u"firstCalibrationDate", s.firstCalibrationDate);
    v.field(u"autoCheckUpdates", s.autoCheckUpdates);
    v.field(u"autoInstallUpdates", s.autoInstallUpdates);
}

class Reader {
public:
    explicit Reader(const QJsonObject& object)
        : m_reader(object)
    {
    }

    template <class T>
    void field(QStringView key, T& target)
    {
        m_reader.optional(key, target, decoder<T>);
    }

    // A value that cannot be read leaves the default in place.
    template <class T>
    void lenientField(QStringView key, T& target)
    {
        // A throwaway reader takes the error with it when it goes, so a bad value here does not
        // reach error() and cannot make fromJson() fail.
        json::ObjectReader lenient(m_reader.object());
        lenient.optional(key, target, decoder<T>);
    }

    // The stored choice counts only once permission has been asked for; until then the
    // value is not even looked at.
    void notificationsField(QStringView key, bool& target)
    {
        // Looked up in the JSON itself, because visitFields() reaches the flag's own field only
        // later and the member still holds its default. A flag that is absent or not a boolean
        // counts as not asked.
        const auto requested = json::field(m_reader.object(), hasRequestedNotificationAuthorizationKey);
        if (requested && requested->isBool() && requested->toBool()) {
            field(key, target);
        }
    }

    const std::optional<json::Error>& error() const { return m_reader.error(); }

private:
    template <class T>
    static auto decoder(const QJsonValue& value)
    {
        // A QJsonValue says nothing about the wanted type, so the empty tag selects the overload.
        // For an optional member the tag names the type inside it.
        return decode(value, std::type_identity<typename Stored<T>::type>{});
    }

    json::ObjectReader m_reader;
};

class Writer {
public:
    template <class T>
    void field(QStringView key, const T& value)
    {
        // After the first failure the remaining fields are skipped, so the error reported is that
        // of the earliest bad field in visitFields() order.
        if (m_error) {
            return;
        }
        // An empty optional writes no key at all, rather than a null.
        if constexpr (isOptional<T>) {
            if (value) {
                write(key, *value);
            }
        } else {
            write(key, value);
        }
    }

    template <class T>
    void lenientField(QStringView key, const T& value)
    {
        // Leniency concerns reading only; a value that cannot be encoded still fails the write.
        field(key, value);
    }

    // Written whatever the authorization flag says; the condition is applied when reading.
    void notificationsField(QStringView key, bool value) { field(key, value); }

    json::Result<QJsonObject> result() const
    {
        if (m_error) {
            return std::unexpected(*m_error);
        }
        return m_object;
    }

private:
    template <class T>
    void write(QStringView key, const T& value)
    {
        auto encoded = encode(value);
        if (!encoded) {
            m_error = keyError(key, encoded.error());
            return;
        }
        m_object.insert(key, *encoded);
    }

    QJsonObject m_object;
    std::optional<json::Error> m_error;
};

} // namespace

json::Result<QJsonObject> AppSettings::toJson() const
{
    Writer writer;
    // Here Settings is deduced as const, which lets the same field list serve a const object.
    visitFields(*this, writer);
    return writer.result();
}

json::Result<AppSettings> AppSettings::fromJson(const QJsonObject& object)
{
    AppSettings settings;
    Reader reader(object);
    visitFields(settings, reader);
    // Checked after the walk: settings filled in part are dropped, so the caller never sees a mix
    // of stored values and defaults caused by an error.
    if (reader.error()) {
        return std::unexpected(*reader.error());
    }
    return settings;
}

} // namespace stelvane
