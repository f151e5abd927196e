#pragma once

#include "app/foundation/Date.h"
#include "app/model/PostureSession.h"

#include <QUuid>

namespace stelvane {

// A session as the store holds it: the record and the key of its row. Keys of records not
// yet saved are negative and stay valid after the save.
struct StoredSession {
    qint64 key = 0;
    PostureSession session;
};

// Which sessions a fetch returns. Results always come newest start first. Summaries, streaks
// and progress leave the recorded series out, so reading the whole history stays cheap.
class SessionFetch {
public:
    enum class Filter { all, id, startRange };
    enum class Series { included, omitted };

    static SessionFetch all() { return SessionFetch(Filter::all); }
    static SessionFetch withId(const QUuid& id)
    {
        SessionFetch fetch(Filter::id);
        fetch.m_id = id;
        return fetch;
    }
    // start <= startDate < end.
    static SessionFetch startingIn(Date start, Date end)
    {
        SessionFetch fetch(Filter::startRange);
        fetch.m_start = start;
        fetch.m_end = end;
        return fetch;
    }

    SessionFetch withoutSeries() const
    {
        SessionFetch fetch = *this;
        fetch.m_series = Series::omitted;
        return fetch;
    }

    Filter filter() const { return m_filter; }
    Series series() const { return m_series; }
    const QUuid& id() const { return m_id; }
    Date start() const { return m_start; }
    Date end() const { return m_end; }

    bool matches(const PostureSession& session) const
    {
        switch (m_filter) {
        case Filter::all:
            return true;
        case Filter::id:
            return session.id == m_id;
        case Filter::startRange:
            return m_start <= session.startDate && session.startDate < m_end;
        }
        return false;
    }

private:
    explicit SessionFetch(Filter filter)
        : m_filter(filter)
    {
    }

    Filter m_filter = Filter::all;
    Series m_series = Series::included;
    QUuid m_id;
    Date m_start;
    Date m_end;
};

} // namespace stelvane
