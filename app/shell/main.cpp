#include "app/shell/AppEntry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return stelvane::runApplication(app);
}
