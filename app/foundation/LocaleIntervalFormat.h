#pragma once

#include "app/foundation/Date.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <memory>

namespace stelvane {

// Spans of dates in one locale's interval form on ICU, for a skeleton such as "MMMd": fields
// both ends share are written once ("Jun 17\u2009\u2013\u200923" in en_US, "17\u201323 Jun" in
// en_GB) and fields the skeleton leaves out appear where the ends differ in them (the years
// across a new year). Gregorian whatever the locale's own calendar. Copies share their
// formatters; an instance may be used from several threads.
class LocaleIntervalFormat {
public:
    explicit LocaleIntervalFormat(const QLocale& locale);
    ~LocaleIntervalFormat();
    LocaleIntervalFormat(const LocaleIntervalFormat&);
    LocaleIntervalFormat& operator=(const LocaleIntervalFormat&);

    // From `from` to `to` on the wall clock of `zone`; empty for an end that is not finite or a
    // skeleton ICU refuses.
    QString format(Date from, Date to, QStringView skeleton, const QTimeZone& zone) const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace stelvane
