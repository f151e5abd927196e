#include "app/foundation/LocaleIntervalFormat.h"

#include "app/foundation/IcuSupport.h"

#include <QHash>

#include <unicode/dtitvfmt.h>

#include <cmath>
#include <mutex>

namespace stelvane {

using icu_support::ZonedFormatter;

struct LocaleIntervalFormat::Impl {
    icu::Locale icuLocale;
    // Keyed by skeleton and zone id; a DateIntervalFormat is not safe for concurrent use, so
    // every use happens under the mutex.
    std::mutex mutex;
    QHash<QString, ZonedFormatter<icu::DateIntervalFormat>> formatters;
};

LocaleIntervalFormat::LocaleIntervalFormat(const QLocale& locale)
    : d(std::make_shared<Impl>())
{
    d->icuLocale = icu_support::toIcuLocale(locale);
    // Gregorian, as single dates are, whatever calendar the locale prefers.
    UErrorCode status = U_ZERO_ERROR;
    d->icuLocale.setKeywordValue("calendar", "gregorian", status);
}

LocaleIntervalFormat::~LocaleIntervalFormat() = default;
LocaleIntervalFormat::LocaleIntervalFormat(const LocaleIntervalFormat&) = default;
LocaleIntervalFormat& LocaleIntervalFormat::operator=(const LocaleIntervalFormat&) = default;

QString LocaleIntervalFormat::format(Date from, Date to, QStringView skeleton, const QTimeZone& zone) const
{
    const double fromMs = from.unixSeconds() * 1000.0;
    const double toMs = to.unixSeconds() * 1000.0;
    if (!std::isfinite(fromMs) || !std::isfinite(toMs)) {
        return {};
    }
    const std::lock_guard lock(d->mutex);
    const QByteArray zoneId = icu_support::zoneIdOf(zone);
    const QString key = skeleton.toString() + QChar(u'\n') + QString::fromLatin1(zoneId);
    auto formatter = d->formatters.find(key);
    if (formatter == d->formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        ZonedFormatter<icu::DateIntervalFormat> made;
        made.format.reset(icu::DateIntervalFormat::createInstance(icu_support::toIcu(skeleton), d->icuLocale, status));
        if (U_FAILURE(status) || !made.format) {
            return {};
        }
        made.setZone(zoneId);
        formatter = d->formatters.insert(key, std::move(made));
    }
    // Qt's offset zones have no transitions: the start's offset holds for the end too.
    formatter->followOffset(zone, zoneId, fromMs);
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateInterval interval(fromMs, toMs);
    icu::FieldPosition position;
    icu::UnicodeString text;
    formatter->format->format(&interval, text, position, status);
    return U_FAILURE(status) ? QString() : icu_support::fromIcu(text);
}

} // namespace stelvane
