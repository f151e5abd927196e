#pragma once

#include "app/services/HeadMotionOrigin.h"

#include <QStringList>
#include <QWidget>

namespace stelvane {

class KitEnvironment;

// The history before its first session: a large symbol, "No sessions yet" and three numbered
// hints in a column at most 420 wide, which wrap and are never cut. Centred in the widget.
class HistoryEmptyState final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal hintColumnWidth = 420;

    // `kit` must outlive the view.
    // The first hint says how head motion reaches the app from `origin`.
    explicit HistoryEmptyState(
        const KitEnvironment& kit, const HeadMotionOrigin& origin = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    QStringList m_hints;
};

} // namespace stelvane
