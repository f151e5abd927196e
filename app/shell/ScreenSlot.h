#pragma once

#include <QPointer>
#include <QWidget>

namespace stelvane {

// The place in a window where its screen goes. Until a screen is set it shows a plain
// placeholder naming the screen, so a window whose screen is not built yet still opens.
class ScreenSlot : public QWidget {
    Q_OBJECT
public:
    explicit ScreenSlot(const QString& screenName, QWidget* parent = nullptr);

    // Takes `screen` over in place of the placeholder or an earlier screen, which is deleted.
    // A null screen puts the placeholder back.
    void setScreen(QWidget* screen);
    // Gives the screen up, if one is set, and puts the placeholder back. The screen stays a
    // hidden child of the slot until its new owner reparents or deletes it.
    QWidget* takeScreen();
    // The screen set, or none while the placeholder shows.
    QWidget* screen() const { return m_screen; }
    bool showsPlaceholder() const { return m_screen == nullptr; }

private:
    QWidget* makePlaceholder() const;

    QString m_screenName;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_screen;
};

} // namespace stelvane
