#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace stelvane {

class KitEnvironment;

// The warning across the top of the main window's detail column: the warning triangle and a
// plain text in the callout style, the full width, padded 10, over the caution amber at 0.15.
// Hidden while there is no text.
class StorageBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 10;
    static constexpr int symbolSize = 14;
    static constexpr int symbolSpacing = 6;
    static constexpr qreal fillOpacity = 0.15;
    static inline const QString symbolName = QStringLiteral("exclamationmark.triangle.fill");

    // `kit` must outlive the banner.
    explicit StorageBanner(const KitEnvironment& kit, QWidget* parent = nullptr);

    // Shows the text as it stands (never as markup), or hides the banner.
    void setText(const std::optional<QString>& text);
    std::optional<QString> text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    QLabel* m_label;
};

} // namespace stelvane
