/*
 * Keeps one widget in a layout without margins: either the screen it was given or a centred label
 * with the screen's name. Both setScreen() and takeScreen() end by putting a new widget in that
 * place, so the slot is not left empty.
 */
#include "app/shell/ScreenSlot.h"

#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QLabel>
#include <QVBoxLayout>

namespace stelvane {

ScreenSlot::ScreenSlot(const QString& screenName, QWidget* parent)
    : QWidget(parent)
    , m_screenName(screenName)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setScreen(nullptr);
}

void ScreenSlot::setScreen(QWidget* screen)
{
    // The pointer is a QPointer, so a screen destroyed elsewhere reads as null here and deleting
    // it does nothing.
    delete m_content;
    m_screen = screen;
    m_content = screen ? screen : makePlaceholder();
    layout()->addWidget(m_content);
    updateGeometry();
}

QWidget* ScreenSlot::takeScreen()
{
    QWidget* screen = m_screen;
    if (screen) {
        screen->hide();
        layout()->removeWidget(screen);
        // Forgetting the screen first keeps setScreen() from deleting the widget about to be
        // handed out.
        m_content = nullptr;
        setScreen(nullptr);
    }
    return screen;
}

QWidget* ScreenSlot::makePlaceholder() const
{
    auto* placeholder = new QLabel(m_screenName);
    placeholder->setObjectName(QStringLiteral("screenPlaceholder"));
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setFont(TypeRamp::font(TextStyle::title3));
    placeholder->setMinimumSize(320, 200);
    placeholder->setForegroundRole(QPalette::PlaceholderText);
    return placeholder;
}

} // namespace stelvane
