#pragma once

#include "app/foundation/Observable.h"

#include <QObject>

#include <type_traits>

namespace stelvane {

// The base of every screen model. Views watch one coarse `changed()` and re-read the plain
// getters: it fires once per operation, and only when something shown really changed. Changes
// of a source (the history's revision, a store's or the session's NOTIFY) queue one refresh
// for the next turn of the event loop, however many arrive before it runs; a refresh that runs
// directly stands in for a queued one. Main thread only.
class ScreenModel : public QObject {
    Q_OBJECT

public:
    explicit ScreenModel(QObject* parent = nullptr);

    // A refresh is queued and has not run yet.
    bool isRefreshQueued() const { return m_refreshQueued; }

Q_SIGNALS:
    void changed();

protected:
    // Re-reads the sources; runs inside a batch.
    virtual void refresh() = 0;

    // Queues refresh() for the next turn of the event loop unless one is queued already. The
    // queued call holds the model weakly.
    void queueRefresh();
    // Every `signal` of `source` queues a refresh.
    template <typename Source, typename Signal>
    void refreshOn(const Source* source, Signal signal)
    {
        connect(source, signal, this, &ScreenModel::queueRefresh);
    }
    // For a refresh that starts now: the queued one, if any, has nothing left to do.
    void dropQueuedRefresh() { m_refreshQueued = false; }

    // Stores `value`; a real change (the rule of Observable.h) counts toward changed().
    template <class T>
    bool assign(T& field, const std::type_identity_t<T>& value)
    {
        if (!assignIfChanged(field, value)) {
            return false;
        }
        noteChange();
        return true;
    }
    // Counts as a change whatever was written, for writes that always notify.
    void noteChange();

    // When the outermost batch emits changed(): at its end, or on the next turn of the event
    // loop, where every batch that ended since emits once (for sources that deliver in bursts,
    // such as live motion samples).
    enum class Emit { atEnd, nextTurn };

    // Holds changed() back while it lives; nested batches emit once, when the outermost ends,
    // and only when something changed inside them.
    class Batch {
    public:
        explicit Batch(ScreenModel& model, Emit emit = Emit::atEnd);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ScreenModel& m_model;
    };

private:
    // Runs `run` on the next turn of the event loop unless `queued` is set already; it is
    // skipped when `queued` was cleared meanwhile. The call holds the model weakly.
    void postOnce(bool ScreenModel::* queued, void (ScreenModel::*run)());
    void runRefresh();
    void emitChanged();
    void queueChanged();

    int m_batchDepth = 0;
    bool m_changedInBatch = false;
    Emit m_batchEmit = Emit::atEnd;
    bool m_changedQueued = false;
    bool m_refreshQueued = false;
};

} // namespace stelvane
