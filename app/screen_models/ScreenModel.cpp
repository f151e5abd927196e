/*
 * Merges bursts of source changes into single refreshes and single changed() signals. A queued
 * call is marked by a flag; clearing the flag cancels the call, which still arrives but does
 * nothing. Batches share one depth counter, and the outermost one emits when it ends.
 */
#include "app/screen_models/ScreenModel.h"

#include <QPointer>

namespace stelvane {

ScreenModel::ScreenModel(QObject* parent)
    : QObject(parent)
{
}

void ScreenModel::queueRefresh()
{
    postOnce(&ScreenModel::m_refreshQueued, &ScreenModel::runRefresh);
}

void ScreenModel::runRefresh()
{
    Batch batch(*this);
    refresh();
}

void ScreenModel::postOnce(bool ScreenModel::* queued, void (ScreenModel::*run)())
{
    if (this->*queued) {
        return;
    }
    this->*queued = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer(this), queued, run] {
            // Gone, or done directly since the request.
            if (!self || !(self->*queued)) {
                return;
            }
            // Cleared before the call, so a request made while it runs can be queued again.
            self->*queued = false;
            (self->*run)();
        },
        Qt::QueuedConnection);
}

void ScreenModel::noteChange()
{
    if (m_batchDepth > 0) {
        m_changedInBatch = true;
        return;
    }
    emitChanged();
}

void ScreenModel::emitChanged()
{
    // Readers re-read everything, so a queued emission has nothing left to tell.
    m_changedQueued = false;
    Q_EMIT changed();
}

void ScreenModel::queueChanged()
{
    postOnce(&ScreenModel::m_changedQueued, &ScreenModel::emitChanged);
}

ScreenModel::Batch::Batch(ScreenModel& model, Emit emit)
    : m_model(model)
{
    // Only the outermost batch chooses when to emit; a nested batch's choice is ignored.
    if (m_model.m_batchDepth++ == 0) {
        m_model.m_batchEmit = emit;
    }
}

ScreenModel::Batch::~Batch()
{
    if (--m_model.m_batchDepth > 0 || !m_model.m_changedInBatch) {
        return;
    }
    // Reset before emitting, so a slot that opens its own batch starts clean.
    m_model.m_changedInBatch = false;
    if (m_model.m_batchEmit == Emit::nextTurn) {
        m_model.queueChanged();
    } else {
        m_model.emitChanged();
    }
}

} // namespace stelvane
