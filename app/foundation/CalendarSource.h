#pragma once

#include "app/foundation/Calendar.h"

#include <QObject>

#include <functional>

namespace stelvane {

// The user's calendar for the whole program: the one current `Calendar` and everything that
// keeps a copy of it. When the system's time zone changes, `reload` builds the calendar of the
// zone the system names now and hands it to every holder in the order they registered, so no
// store, service or screen keeps counting days in the old zone. Main thread only.
class CalendarSource final : public QObject {
    Q_OBJECT

public:
    // Builds the calendar of the zone, first weekday and locale the system names now.
    using Builder = std::function<Calendar()>;
    // Takes a new calendar.
    using Holder = std::function<void(const Calendar&)>;

    // Without a builder the calendar never changes: `reload` hands nothing on.
    explicit CalendarSource(Calendar initial, Builder builder = {}, QObject* parent = nullptr);

    const Calendar& current() const { return m_current; }

    // Hands every later calendar to `holder` while `context` lives. Holders are built with
    // `current()` and are not called at registration.
    void addHolder(QObject* context, Holder holder);
    // The same for an object that takes its calendar through `setCalendar`, while it lives.
    template <typename T>
    void addHolder(T& holder)
    {
        addHolder(&holder, [&holder](const Calendar& calendar) { holder.setCalendar(calendar); });
    }

    // Asks the builder again and hands the new calendar to every holder, also when it equals
    // the old one (a zone may be replaced by a same-named one with other rules). False
    // without a builder.
    bool reload();

Q_SIGNALS:
    // After every holder took the new calendar.
    void calendarChanged(const stelvane::Calendar& calendar);

private:
    Q_SIGNAL void handOut(const stelvane::Calendar& calendar);

    Calendar m_current;
    Builder m_builder;
};

} // namespace stelvane
