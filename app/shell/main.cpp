#include "app/shell/AppEntry.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char* argv[])
{
    if (const auto answered = stelvane::answerWithoutDisplay(argc, argv)) {
        return *answered;
    }
    // Taken before the demo points this process's folders into its own profile: the programs
    // started for the user get the user's own.
    const QProcessEnvironment launchEnvironment = QProcessEnvironment::systemEnvironment();
    if (const auto refused = stelvane::enterDemoProfile(argc, argv)) {
        return *refused;
    }
    QApplication app(argc, argv);
    return stelvane::runApplication(app, QCoreApplication::arguments(), launchEnvironment);
}
