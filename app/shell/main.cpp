#include "app/shell/AppEntry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const auto answered = stelvane::answerWithoutDisplay(argc, argv)) {
        return *answered;
    }
    if (const auto refused = stelvane::enterDemoProfile(argc, argv)) {
        return *refused;
    }
    QApplication app(argc, argv);
    return stelvane::runApplication(app, QCoreApplication::arguments());
}
