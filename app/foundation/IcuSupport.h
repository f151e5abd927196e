#pragma once

// Helpers for the ICU formatters of this layer; ICU types stay inside the .cpp files that
// include this.

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

namespace stelvane::icu_support {

inline icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.data()), static_cast<int32_t>(text.size()));
}

inline QString fromIcu(const icu::UnicodeString& text)
{
    return QString::fromUtf16(text.getBuffer(), text.length());
}

// The zone's offset at the instant, or its standard offset where Qt cannot place the instant.
inline int offsetFromUtc(const QTimeZone& zone, double ms)
{
    // Qt's dates end well inside +-1e17 ms.
    constexpr double limit = 1e17;
    const QDateTime at
        = ms > -limit && ms < limit ? QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC) : QDateTime();
    if (at.isValid()) {
        return zone.offsetFromUtc(at);
    }
    return zone.standardTimeOffset(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

// A formatter of one zone. ICU answers a zone id it does not know, such as Qt's
// "UTC+05:30", with its GMT "unknown" zone; such a formatter is given Qt's offset for each
// instant instead.
template <class Format>
struct ZonedFormatter {
    std::shared_ptr<Format> format;
    bool fixedOffset = false;
    std::optional<int> offsetSeconds;

    // Takes ICU's zone of `zoneId` for a new formatter.
    void setZone(const QByteArray& zoneId)
    {
        std::unique_ptr<icu::TimeZone> icuZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
        fixedOffset = *icuZone == icu::TimeZone::getUnknown();
        format->adoptTimeZone(icuZone.release());
    }

    // Before writing the instant `ms`.
    void followOffset(const QTimeZone& zone, const QByteArray& zoneId, double ms)
    {
        if (!fixedOffset) {
            return;
        }
        const int offset = offsetFromUtc(zone, ms);
        if (offset != offsetSeconds) {
            format->adoptTimeZone(
                new icu::SimpleTimeZone(offset * 1000, icu::UnicodeString::fromUTF8(zoneId.constData())));
            offsetSeconds = offset;
        }
    }
};

inline QByteArray zoneIdOf(const QTimeZone& zone)
{
    return zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
}

inline icu::Locale toIcuLocale(const QLocale& locale)
{
    // QLocale::name() keeps the territory ("de_DE") that bcp47Name() drops when it is the
    // likely one; ICU needs it for regional data such as the measurement system.
    if (locale.language() == QLocale::C) {
        return icu::Locale("en_US_POSIX");
    }
    return icu::Locale(locale.name().toLatin1().constData());
}

} // namespace stelvane::icu_support
