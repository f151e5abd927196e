/*
 * Turns dates, masses and whole numbers into text for one locale with ICU, keeping the costly ICU
 * objects in a shared Impl. A date goes from skeleton to pattern, from pattern and zone to a
 * cached formatter, and from there to text. A mass is looked up among recently written texts first
 * and formatted only on a miss. One mutex guards the caches, while number formatting itself runs
 * outside it. ICU failures come back as empty text, except for plain integers, which fall back to
 * ungrouped digits.
 */
#include "app/foundation/LocaleFormat.h"

#include "app/foundation/IcuSupport.h"

#include <QDateTime>
#include <QHash>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ulocdata.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <mutex>
#include <optional>
#include <span>

namespace stelvane {

using namespace icu_support;

struct LocaleFormat::Impl {
    // These three are set in the constructor and only read afterwards, so readers take no lock for
    // them.
    QLocale locale;
    icu::Locale icuLocale;
    bool usesUS = false;

    // Guards the generator, the maps and the building of the number formatters. It is not
    // recursive: code that holds it must not call massFormatter, integers or another method that
    // locks.
    std::mutex mutex;
    std::unique_ptr<icu::DateTimePatternGenerator> generator;
    QHash<QString, QString> patterns;
    // Keyed by pattern and zone id; SimpleDateFormat is not safe for concurrent use, so every
    // use happens under the mutex.
    QHash<QString, ZonedFormatter<icu::SimpleDateFormat>> formatters;
    // Built once per unit and width: an unlocalized formatter is set up anew at every use,
    // which costs tens of microseconds. Formatting with a built one is safe from any thread.
    std::array<std::optional<icu::number::LocalizedNumberFormatter>, 4> massFormatters;
    std::optional<icu::number::LocalizedNumberFormatter> integerFormatter;
    // The masses written lately, by unit and width and the value's bits: live figures repeat
    // the same few whole values many times a second.
    struct MassKey {
        std::size_t formatter = 0;
        // Comparing bits instead of doubles lets a NaN find its own entry and keeps 0.0 apart from
        // -0.0. Values that round alike, such as 71.6 and 72.4, still take separate entries.
        quint64 bits = 0;
        friend bool operator==(const MassKey&, const MassKey&) = default;
        friend std::size_t qHash(const MassKey& key, std::size_t seed)
        {
            return qHashMulti(seed, key.formatter, key.bits);
        }
    };
    static constexpr qsizetype massTextLimit = 64;
    QHash<MassKey, QString> massTexts;

    // Gives kilograms 0 (abbreviated) and 1 (wide), pounds 2 and 3, which must stay within the
    // four slots of massFormatters. A further unit would land on the kilogram slots unless this
    // changes.
    static std::size_t massIndex(MassUnit unit, UnitWidth width)
    {
        return static_cast<std::size_t>(unit == MassUnit::pounds) * 2
            + static_cast<std::size_t>(width == UnitWidth::wide);
    }

    // The reference outlives the lock: a slot is filled once and never reset, so callers may
    // format with it unlocked while they hold the Impl.
    const icu::number::LocalizedNumberFormatter& massFormatter(MassUnit unit, UnitWidth width)
    {
        const std::lock_guard lock(mutex);
        const std::size_t index = massIndex(unit, width);
        std::optional<icu::number::LocalizedNumberFormatter>& formatter = massFormatters.at(index);
        if (!formatter) {
            formatter
                = icu::number::NumberFormatter::withLocale(icuLocale)
                      .unit(unit == MassUnit::pounds ? icu::MeasureUnit::getPound() : icu::MeasureUnit::getKilogram())
                      .unitWidth(width == UnitWidth::wide ? UNUM_UNIT_WIDTH_FULL_NAME : UNUM_UNIT_WIDTH_SHORT)
                      .precision(icu::number::Precision::integer())
                      .roundingMode(UNUM_ROUND_HALFUP);
        }
        return *formatter;
    }

    const icu::number::LocalizedNumberFormatter& integers()
    {
        const std::lock_guard lock(mutex);
        if (!integerFormatter) {
            integerFormatter = icu::number::NumberFormatter::withLocale(icuLocale);
        }
        return *integerFormatter;
    }

    // The caller must hold the mutex, since this fills the pattern map and uses the one generator.
    QString patternLocked(QStringView skeleton)
    {
        const QString key = skeleton.toString();
        if (const auto found = patterns.constFind(key); found != patterns.cend()) {
            return *found;
        }
        UErrorCode status = U_ZERO_ERROR;
        if (!generator) {
            generator.reset(icu::DateTimePatternGenerator::createInstance(icuLocale, status));
            // A failed creation is not remembered, so the next call tries again.
            if (U_FAILURE(status)) {
                generator.reset();
                return {};
            }
        }
        const icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
        const QString result = U_FAILURE(status) ? QString() : fromIcu(best);
        // A refused skeleton is stored as an empty pattern, so later calls return empty without
        // asking ICU again.
        patterns.insert(key, result);
        return result;
    }
};

LocaleFormat::LocaleFormat(const QLocale& locale)
    : d(std::make_shared<Impl>())
{
    d->locale = locale;
    d->icuLocale = toIcuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    // The call on the left fills status before the right side reads it; on failure the result is
    // false.
    d->usesUS = ulocdata_getMeasurementSystem(d->icuLocale.getName(), &status) == UMS_US && U_SUCCESS(status);
}

LocaleFormat::~LocaleFormat() = default;
// With copies declared and no moves, moving an instance also copies the pointer, so d is never
// left null.
LocaleFormat::LocaleFormat(const LocaleFormat&) = default;
LocaleFormat& LocaleFormat::operator=(const LocaleFormat&) = default;

const QLocale& LocaleFormat::locale() const
{
    return d->locale;
}

bool LocaleFormat::usesUSMeasurementSystem() const
{
    return d->usesUS;
}

QString LocaleFormat::pattern(QStringView skeleton) const
{
    const std::lock_guard lock(d->mutex);
    return d->patternLocked(skeleton);
}

QString LocaleFormat::date(Date instant, QStringView skeleton, const QTimeZone& zone) const
{
    const double ms = instant.unixSeconds() * 1000.0;
    // Checked after scaling, so finite seconds that overflow when multiplied by 1000 are refused
    // too.
    if (!std::isfinite(ms)) {
        return {};
    }
    const std::lock_guard lock(d->mutex);
    // Calling pattern() here would deadlock, as the mutex is already held.
    const QString pattern = d->patternLocked(skeleton);
    if (pattern.isEmpty()) {
        return {};
    }
    const QByteArray zoneId = zoneIdOf(zone);
    const QString key = pattern + QChar(u'\n') + QString::fromLatin1(zoneId);
    auto formatter = d->formatters.find(key);
    if (formatter == d->formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        ZonedFormatter<icu::SimpleDateFormat> made;
        made.format = std::make_shared<icu::SimpleDateFormat>(toIcu(pattern), d->icuLocale, status);
        if (U_FAILURE(status)) {
            return {};
        }
        // The format takes ownership of the calendar, even when status reports a failure. ICU
        // keeps a format's zone in its calendar, so the calendar must be in place before setZone.
        made.format->adoptCalendar(new icu::GregorianCalendar(d->icuLocale, status));
        if (U_FAILURE(status)) {
            return {};
        }
        made.setZone(zoneId);
        formatter = d->formatters.insert(key, std::move(made));
    }
    // Runs for cached formatters as well, because it depends on the instant being written.
    formatter->followOffset(zone, zoneId, ms);
    icu::UnicodeString text;
    formatter->format->format(ms, text);
    return fromIcu(text);
}

QStringList LocaleFormat::veryShortStandaloneWeekdaySymbols() const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(d->icuLocale, status);
    if (U_FAILURE(status)) {
        return {};
    }
    int32_t count = 0;
    // ICU lists them from index 1 (Sunday); index 0 is empty.
    const icu::UnicodeString* names
        = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW);
    const std::span<const icu::UnicodeString> all(names, names ? static_cast<std::size_t>(std::max(count, 0)) : 0);
    QStringList result;
    // The min keeps subspan within bounds when ICU returns no names.
    for (const icu::UnicodeString& name : all.subspan(std::min<std::size_t>(1, all.size()))) {
        result.append(fromIcu(name));
    }
    return result;
}

QString LocaleFormat::mass(double value, MassUnit unit, UnitWidth width) const
{
    const Impl::MassKey key{.formatter = Impl::massIndex(unit, width), .bits = std::bit_cast<quint64>(value)};
    {
        // Released before massFormatter, which locks the same mutex.
        const std::lock_guard lock(d->mutex);
        if (const auto found = d->massTexts.constFind(key); found != d->massTexts.cend()) {
            return *found;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = d->massFormatter(unit, width).formatDouble(value, status).toString(status);
    if (U_FAILURE(status)) {
        return QString();
    }
    QString written = fromIcu(text);
    const std::lock_guard lock(d->mutex);
    // The whole cache is dropped once it holds 64 texts, which bounds it without tracking age.
    // Another thread may have stored this key meanwhile; inserting again just replaces it with the
    // same text.
    if (d->massTexts.size() >= Impl::massTextLimit) {
        d->massTexts.clear();
    }
    d->massTexts.insert(key, written);
    return written;
}

QString LocaleFormat::integer(qint64 value) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = d->integers().formatInt(value, status).toString(status);
    return U_FAILURE(status) ? QString::number(value) : fromIcu(text);
}

} // namespace stelvane
