/*
 * Layers typed access over `value` and `setValue`, the storage primitives a subclass supplies.
 * Reads check the stored type instead of letting QVariant convert, so a mismatch gives nothing
 * rather than a zero or an empty value. Booleans and numbers are also accepted as text. The
 * protected setters record the state of the suite's file and signal only when it differs.
 */
#include "app/foundation/Defaults.h"

#include "app/foundation/Observable.h"

#include <cmath>

namespace stelvane {

std::optional<QByteArray> Defaults::data(const QString& key) const
{
    const auto stored = value(key);
    // An empty array is still a stored value and is returned as such; only a missing key or
    // another type gives nothing.
    if (!stored || stored->typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return stored->toByteArray();
}

void Defaults::setData(const QString& key, const QByteArray& bytes)
{
    setValue(key, QVariant(bytes));
}

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const auto stored = value(key);
    if (!stored) {
        return std::nullopt;
    }
    if (stored->typeId() == QMetaType::Bool) {
        return stored->toBool();
    }
    // Text files keep booleans as words.
    if (stored->typeId() == QMetaType::QString) {
        // The match is exact: "True", "1" and "yes" all read as absent.
        const QString text = stored->toString();
        if (text == u"true") {
            return true;
        }
        if (text == u"false") {
            return false;
        }
    }
    return std::nullopt;
}

void Defaults::setBool(const QString& key, bool flag)
{
    setValue(key, QVariant(flag));
}

std::optional<double> Defaults::doubleValue(const QString& key) const
{
    const auto stored = value(key);
    if (!stored) {
        return std::nullopt;
    }
    // Stays false for types other than double and string, so a stored boolean never reads as 1.
    bool ok = false;
    double number = 0.0;
    if (stored->typeId() == QMetaType::Double) {
        number = stored->toDouble();
        ok = true;
    } else if (stored->typeId() == QMetaType::QString) {
        // Parsed in the C locale whatever the user's: "12.5" is read, "12,5" is refused.
        number = stored->toString().toDouble(&ok);
    }
    // The parser accepts "nan" and "inf" as numbers, so success alone does not make the value
    // usable.
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

void Defaults::setDouble(const QString& key, double number)
{
    setValue(key, QVariant(number));
}

std::optional<Date> Defaults::date(const QString& key) const
{
    if (auto seconds = doubleValue(key)) {
        // Kept as seconds since the 2001 reference date, not Unix time: a stored 86400 is
        // 2001-01-02T00:00:00Z.
        return Date{*seconds};
    }
    return std::nullopt;
}

void Defaults::setDate(const QString& key, Date when)
{
    setDouble(key, when.secondsSinceReference);
}

std::optional<QString> Defaults::string(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || stored->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return stored->toString();
}

void Defaults::setWriteFailure(std::optional<WriteFailure> failure)
{
    // An empty `failure` clears the state after a successful write; repeating an equal failure
    // stays silent.
    if (assignIfChanged(m_writeFailure, std::move(failure))) {
        Q_EMIT writeFailedChanged();
    }
}

void Defaults::setFoundUnreadable(bool found)
{
    if (assignIfChanged(m_foundUnreadable, found)) {
        Q_EMIT unreadableFileChanged();
    }
}

void Defaults::setKeptAsidePath(const QString& path)
{
    if (assignIfChanged(m_keptAsidePath, path)) {
        Q_EMIT unreadableFileChanged();
    }
}

void Defaults::setString(const QString& key, const QString& text)
{
    setValue(key, QVariant(text));
}

} // namespace stelvane
