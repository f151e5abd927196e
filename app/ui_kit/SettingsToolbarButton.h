#pragma once

#include "app/ui_kit/Accessibility.h"

#include <QAbstractButton>

namespace stelvane {

class KitEnvironment;

struct SettingsToolbarTexts {
    QString title;
    QString symbol;
    QString toolTip; // with the shortcut as the desktop writes it
    AccessibleText accessible;
};

// "Settings" with the gear, the tooltip naming Ctrl+, and what assistive technology reads.
SettingsToolbarTexts settingsToolbarTexts();

// The gear button in the toolbar of the main screens. It only asks: its host connects
// settingsRequested to whatever opens the settings window.
class SettingsToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsToolbarButton(const KitEnvironment& kit, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool isHovering() const { return m_pointerInside && isEnabled(); }

    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const KitEnvironment& m_kit;
    bool m_pointerInside = false;
};

} // namespace stelvane
