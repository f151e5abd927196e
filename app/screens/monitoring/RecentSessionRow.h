#pragma once

#include "app/model/PostureSession.h"

#include <QUuid>
#include <QWidget>

namespace stelvane {

class DashboardViewModel;
class KitEnvironment;
class LineLabel;
class ScoreRing;

// One of the newest sessions on the Today screen: a small score ring, the start as weekday and
// time over the duration, the nudges and the added load when there are any, and a chevron. A
// click, or Return or Space while it has the focus, asks to open the session; the pointer over
// it fills it faintly and turns into the pointing hand. Read as one element, by the model's
// spoken label.
class RecentSessionRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal hoverOpacity = 0.06;

    RecentSessionRow(const KitEnvironment& kit, const DashboardViewModel& model, QWidget* parent = nullptr);

    const PostureSession& session() const { return m_session; }
    // Shows `session` in place; the hover state stays.
    void setSession(const PostureSession& session);

    bool isHovering() const { return m_hovering; }
    ScoreRing& ring() const { return *m_ring; }
    LineLabel& nudges() const { return *m_nudges; }
    LineLabel& addedLoad() const { return *m_addedLoad; }
    LineLabel& chevron() const { return *m_chevron; }

Q_SIGNALS:
    void activated(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHovering(bool hovering);

    const DashboardViewModel& m_model;
    PostureSession m_session;
    bool m_hovering = false;
    ScoreRing* m_ring = nullptr;
    LineLabel* m_time = nullptr;
    LineLabel* m_duration = nullptr;
    LineLabel* m_nudges = nullptr;
    LineLabel* m_addedLoad = nullptr;
    LineLabel* m_chevron = nullptr;
};

} // namespace stelvane
