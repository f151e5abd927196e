#pragma once

#include "app/model/AppConnectionState.h"
#include "app/ui_kit/Accessibility.h"
#include "shared/Color.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace stelvane {

class KitEnvironment;

// What the status pill shows for a connection state.
struct ConnectionPillLook {
    QString symbol;
    QString title;
    DynamicColor color;
    QString help; // tooltip and accessibility hint; an error's own message

    friend bool operator==(const ConnectionPillLook&, const ConnectionPillLook&) = default;
};

// `motionSource` names what sends head motion when that is not a headset ("the head tracker on
// 127.0.0.1:4242"): the disconnected help then speaks of it.
ConnectionPillLook connectionPillLook(
    const AppConnectionState& state, const std::optional<QString>& motionSource = std::nullopt);

// The symbol's and title's colour: the state colour, deepened (light) or lightened (dark) just
// enough to read at 4.5:1 on the pill's own fill.
QColor connectionPillInk(const ConnectionPillLook& look, ColorScheme scheme);
// The fill inside the capsule: the state colour at 0.14.
QColor connectionPillFill(const ConnectionPillLook& look, ColorScheme scheme);

// "Status", the title (also when only the symbol shows) and the help text.
AccessibleText connectionPillAccessibleText(
    const AppConnectionState& state, const std::optional<QString>& motionSource = std::nullopt);

// Where the symbol and the title sit in a pill of its natural size, from its top left.
struct ConnectionPillLayout {
    QSizeF size;
    QRectF symbol;
    QRectF title; // empty when only the symbol shows
};

ConnectionPillLayout connectionPillLayout(const QString& title, bool iconOnly);

// The capsule that names the session engine's connection state with a symbol, a title and a
// colour: the symbol alone when `iconOnly`.
class ConnectionStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionStatusPill(const KitEnvironment& kit, QWidget* parent = nullptr);

    const AppConnectionState& state() const { return m_state; }
    void setState(const AppConnectionState& state);
    bool isIconOnly() const { return m_iconOnly; }
    void setIconOnly(bool iconOnly);
    // What sends head motion, when not a headset; see connectionPillLook.
    void setMotionSource(const std::optional<QString>& motionSource);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the pill centred vertically at the left of `rect`.
    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const KitEnvironment& m_kit;
    AppConnectionState m_state;
    bool m_iconOnly = false;
    std::optional<QString> m_motionSource;
};

} // namespace stelvane
