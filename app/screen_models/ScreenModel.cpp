#include "app/screen_models/ScreenModel.h"

#include <QPointer>

namespace stelvane {

ScreenModel::ScreenModel(QObject* parent)
    : QObject(parent)
{
}

void ScreenModel::queueRefresh()
{
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer(this)] {
            // Gone, or refreshed directly since the request.
            if (!self || !self->m_refreshQueued) {
                return;
            }
            self->m_refreshQueued = false;
            Batch batch(*self);
            self->refresh();
        },
        Qt::QueuedConnection);
}

void ScreenModel::noteChange()
{
    if (m_batchDepth > 0) {
        m_changedInBatch = true;
        return;
    }
    Q_EMIT changed();
}

ScreenModel::Batch::Batch(ScreenModel& model)
    : m_model(model)
{
    ++m_model.m_batchDepth;
}

ScreenModel::Batch::~Batch()
{
    if (--m_model.m_batchDepth > 0 || !m_model.m_changedInBatch) {
        return;
    }
    m_model.m_changedInBatch = false;
    Q_EMIT m_model.changed();
}

} // namespace stelvane
