#pragma once

#include <QMainWindow>

namespace stelvane {

// The main window: for now a title and the application menu with Quit.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

Q_SIGNALS:
    void quitRequested();
};

} // namespace stelvane
