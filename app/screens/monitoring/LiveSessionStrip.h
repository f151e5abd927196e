#pragma once

#include "app/screens/monitoring/DashboardTexts.h"
#include "app/ui_kit/CardView.h"

#include <QWidget>

#include <array>

class QPushButton;

namespace stelvane {

class DashboardViewModel;
class KitEnvironment;
class LineLabel;
class MacSessionManager;

// One figure of the live strip: a caption-sized title over its value in semibold, with a
// tooltip; one accessibility element. Setting what it already shows does nothing.
class LiveMetricColumn final : public QWidget {
    Q_OBJECT
public:
    explicit LiveMetricColumn(const LiveSessionMetric& metric, QWidget* parent = nullptr);

    const LiveSessionMetric& metric() const { return m_metric; }
    void setMetric(const LiveSessionMetric& metric);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LiveSessionMetric m_metric;
};

// The running session in a card: "Live session", the clock in large digits, the posture state,
// the nudges so far and a Stop button over the four figures (score, load, peak, extra). It
// reads the model and the session when told to refresh and changes only what differs, so a
// tick of the clock repaints the clock alone and hover, focus and tooltips survive.
class LiveSessionStrip final : public CardView {
    Q_OBJECT
public:
    LiveSessionStrip(const KitEnvironment& kit, const DashboardViewModel& model, MacSessionManager& session,
        QWidget* parent = nullptr);

    void refresh();

    LineLabel& clock() const { return *m_clock; }
    LineLabel& postureState() const { return *m_posture; }
    LineLabel& nudges() const { return *m_nudges; }
    QPushButton& stopButton() const { return *m_stop; }
    const std::array<LiveMetricColumn*, 4>& metrics() const { return m_metrics; }

private:
    const DashboardViewModel& m_model;
    MacSessionManager& m_session;
    LineLabel* m_clock = nullptr;
    LineLabel* m_posture = nullptr;
    LineLabel* m_nudges = nullptr;
    QPushButton* m_stop = nullptr;
    std::array<LiveMetricColumn*, 4> m_metrics{};
};

} // namespace stelvane
