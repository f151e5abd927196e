#pragma once

#include "app/model/PostureSession.h"

#include <QAbstractButton>

#include <memory>

namespace stelvane {

class HistorySessionRowPainter;
class HistoryViewModel;
class KitEnvironment;

// One session under the calendar's chosen day, painted as the list paints it; a click, or
// Space while it has the keyboard focus, opens the session. Read as one element by the
// model's label for it.
class HistorySessionRow final : public QAbstractButton {
    Q_OBJECT
public:
    // `kit` and `history` must outlive the row.
    HistorySessionRow(
        const KitEnvironment& kit, const HistoryViewModel& history, PostureSession session, QWidget* parent = nullptr);
    ~HistorySessionRow() override;

    const PostureSession& session() const { return m_session; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sessionActivated(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    PostureSession m_session;
    std::unique_ptr<HistorySessionRowPainter> m_painter;
    bool m_hovered = false;
};

} // namespace stelvane
