#pragma once

#include <QAbstractButton>

#include <array>

class QAction;
class QMenu;

namespace stelvane {

class KitEnvironment;

// The trend card's window menu: a borderless button reading "30 days" or "Custom" with a small
// chevron, at least 70 wide, that drops down the presets (7, 30 and 90 days), a separator and
// "Custom range…". The current choice carries the checkmark symbol; the others are plain
// text. It only reports what was chosen: the card decides what that does.
class TrendWindowMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int minimumLabelWidth = 70;

    explicit TrendWindowMenuButton(const KitEnvironment& kit, QWidget* parent = nullptr);
    ~TrendWindowMenuButton() override;

    // The label and the checkmarks for what the chart shows.
    void setWindow(bool isCustomRange, int windowDays);

    QMenu* menu() const { return m_menu; }
    // The item of a preset of trendWindowPresets, in their order.
    QAction* presetAction(std::size_t index) const { return m_presets.at(index); }
    QAction* customRangeAction() const { return m_customRange; }
    // Drops the menu down below the button.
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    void presetChosen(int days);
    void customRangeChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateMarks();

    const KitEnvironment& m_kit;
    QMenu* m_menu = nullptr;
    std::array<QAction*, 3> m_presets{};
    QAction* m_customRange = nullptr;
    bool m_isCustomRange = false;
    int m_windowDays = 0;
};

} // namespace stelvane
