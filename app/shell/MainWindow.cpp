#include "app/shell/MainWindow.h"

#include "app/shell/MenuCommands.h"

#include <QMenuBar>

namespace stelvane {

QString MainWindow::title(bool demoFeed)
{
    return demoFeed ? QStringLiteral("Stelvane \u2014 demo feed") : QStringLiteral("Stelvane");
}

MainWindow::MainWindow(const MenuCommands& commands, bool demoFeed, QWidget* parent)
    : QMainWindow(parent)
    , m_slot(new ScreenSlot(QStringLiteral("Today")))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("main"));
    setWindowTitle(title(demoFeed));
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    commands.populateMenuBar(*menuBar());
    addActions(commands.shortcutActions());
    setCentralWidget(m_slot);
}

void MainWindow::present()
{
    show();
    raise();
    activateWindow();
}

} // namespace stelvane
