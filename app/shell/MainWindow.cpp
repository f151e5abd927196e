#include "app/shell/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>

namespace stelvane {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Stelvane"));
    setObjectName(QStringLiteral("main"));
    resize(720, 480);

    auto* placeholder = new QLabel(QStringLiteral("Stelvane"), this);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);

    auto* fileMenu = menuBar()->addMenu(QStringLiteral("&Stelvane"));
    auto* quit = fileMenu->addAction(QStringLiteral("Quit Stelvane"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &MainWindow::quitRequested);
}

} // namespace stelvane
