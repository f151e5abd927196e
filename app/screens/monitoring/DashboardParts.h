#pragma once

#include "app/ui_kit/KitEnvironment.h"
#include "shared/Color.h"

#include <QFont>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

#include <functional>
#include <optional>

namespace stelvane {

class CoalescedRefresh;
class DashboardViewModel;
class MacSessionManager;

// Small pieces the Today screen and its toolbar share.

// Queues `refresh` at the model's changed() and at every session value the Today screen reads
// beyond the model's own snapshot.
void followDashboard(CoalescedRefresh& refresh, const DashboardViewModel& model, const MacSessionManager& session);

// One line of text in one font and colour, optionally after a symbol as tall as the line
// ("title and icon"); cut with an ellipsis when narrower than its text. Plain text, drawn as it
// stands. Setting what it already shows does nothing, so it repaints only on a real change.
class LineLabel final : public QWidget {
    Q_OBJECT
public:
    LineLabel(const KitEnvironment& kit, QFont font, DynamicColor color, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QString& symbol() const { return m_symbol; }
    const DynamicColor& color() const { return m_color; }
    void setText(const QString& text);
    // An empty name draws no symbol.
    void setSymbol(const QString& symbol);
    void setColor(const DynamicColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void contentChanged(bool sizeChanged);

    const KitEnvironment& m_kit;
    QFont m_font;
    DynamicColor m_color;
    QString m_text;
    QString m_symbol;
};

// A bordered push button with a symbol before its title, in the label colour or, for actions
// that end something, the destructive colour; the symbol follows the scheme.
class BorderedButton final : public QPushButton {
    Q_OBJECT
public:
    enum class Role { normal, destructive };

    BorderedButton(const KitEnvironment& kit, const QString& title, const QString& symbol, Role role = Role::normal,
        QWidget* parent = nullptr);

    Role role() const { return m_role; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void followScheme();

    const KitEnvironment& m_kit;
    QString m_symbol;
    Role m_role;
};

// A box layout on `owner` (none to nest it in another) with no margins, its items `spacing`
// apart: the stacks the monitoring screens are built of.
QVBoxLayout* stackColumn(QWidget* owner, int spacing);
QHBoxLayout* stackRow(QWidget* owner, int spacing);

// A symbol pixmap for an icon, sharp on 1x and 2x screens.
QIcon symbolIcon(const KitEnvironment& kit, const QString& symbol, qreal size, const QColor& color);

} // namespace stelvane
