/*
 * Gives the history tests their dates, sample sessions and fixtures with a temporary store, a
 * calendar source and virtual time. The store fixture opens a container, builds the history over
 * its main context and lets a test write rows with or without moving the revision; the model
 * fixture adds a history model over the same objects. Members are built in declaration order, so
 * zone and locale must stand before the calendar source, and the calendars, clock and container
 * before the history that uses them.
 */
#pragma once

#include "app/foundation/CalendarSource.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SettingsStore.h"
#include "tests/support/TestCalendar.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace stelvane::test {

inline Date local(const char* zone, int year, int month, int day, int hour = 0, int minute = 0)
{
    // The time is read as wall-clock time in the zone, so berlin(6, 20, 12) is 10:00 UTC, summer
    // time being two hours ahead.
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArray(zone))));
}

inline Date berlin(int month, int day, int hour = 0, int minute = 0)
{
    return local("Europe/Berlin", 2024, month, day, hour, minute);
}

inline PostureSession sessionAt(Date start, double seconds = 600.0, QList<SessionSample> samples = {})
{
    // The default 600 s split into 450 good and 150 poor. The id is left to PostureSession's
    // default, and tests rely on it differing between sessions.
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(seconds),
        .goodPostureDuration = seconds * 0.75,
        .poorPostureDuration = seconds * 0.25,
        .sampleSeriesData = SessionSample::encodeSeries(samples).value()};
}

inline QList<QUuid> idsOf(const QList<PostureSession>& sessions)
{
    QList<QUuid> ids;
    for (const PostureSession& session : sessions) {
        ids.append(session.id);
    }
    return ids;
}

inline void runQueued()
{
    // Delivers queued calls alone, to the receivers living in the calling thread, without running
    // an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// A history store over a temporary session store, a calendar source whose zone and locale a
// test may switch (then reload it), and virtual time at noon on Thursday 20 June 2024 in Berlin.
class HistoryStoreFixture : public ::testing::Test {
protected:
    explicit HistoryStoreFixture(const ModelConfiguration& configuration = ModelConfiguration::temporary())
        : m_container(ModelContainer::open(configuration).value())
        , m_history(m_container->mainContext(), m_clock, m_calendars.current())
    {
        m_calendars.addHolder(m_history);
    }

    ModelContext& context() { return m_container->mainContext(); }

    // Stored without moving the revision, as another writer (a sync) would leave them.
    void storeQuietly(const QList<PostureSession>& sessions)
    {
        for (const PostureSession& session : sessions) {
            context().insert(session);
        }
        // A failed ASSERT ends just this helper; the test that called it goes on.
        ASSERT_TRUE(context().save().has_value());
    }
    void store(const QList<PostureSession>& sessions)
    {
        storeQuietly(sessions);
        // Moved after the save, so that whoever reads again on a new revision finds the rows.
        m_history.setRevision(m_history.revision() + 1);
    }
    void removeQuietly(const QUuid& id)
    {
        const auto rows = context().fetch(SessionFetch::withId(id).withoutSeries());
        ASSERT_TRUE(rows.has_value());
        // The fetch may find several rows with one id, so each is removed by its own key.
        for (const StoredSession& row : *rows) {
            context().remove(row.key);
        }
        ASSERT_TRUE(context().save().has_value());
    }

    Calendar currentCalendar() const { return calendarIn(m_zone, Qt::Monday, m_locale); }

    const char* m_zone = "Europe/Berlin";
    QLocale m_locale{QLocale::English, QLocale::UnitedStates};
    // The lambda reads the members at each call, so a changed m_zone or m_locale counts from the
    // next time the source asks.
    CalendarSource m_calendars{currentCalendar(), [this] { return currentCalendar(); }};
    VirtualScheduler m_clock{berlin(6, 20, 12)};
    std::unique_ptr<ModelContainer> m_container;
    HistoryStore m_history;
};

// The same with the history model over it.
class HistoryModelFixture : public HistoryStoreFixture {
protected:
    using HistoryStoreFixture::HistoryStoreFixture;

    // The caller owns the model; as a local of the test body it is destroyed before the fixture's
    // store, clock and calendars.
    std::unique_ptr<HistoryViewModel> makeModel(SettingsStore* settings = nullptr)
    {
        return std::make_unique<HistoryViewModel>(HistoryViewModel::Sources{
            .history = m_history, .settings = settings, .clock = m_clock, .calendars = m_calendars});
    }
};

} // namespace stelvane::test
