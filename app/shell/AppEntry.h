#pragma once

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QApplication;
class QProcessEnvironment;

namespace stelvane {

class AppContainer;

// What a test that runs the whole program in its own process may hook into.
struct ApplicationHooks {
    // Runs on the event loop once the composition root has started; it may turn the loop
    // itself, and ends the run with QCoreApplication::quit.
    std::function<void(AppContainer&)> started;
};

// The program's entry over the application object: reads the command line, the environment,
// the standard folders, the system's zone and locale and the executable path (the only code
// that does), keeps a second copy from running, opens the session store and builds the
// composition root, then runs the event loop. Returns the exit code: 2 for a command line
// that cannot run, 1 when another copy holds the instance lock or when neither the bus name
// nor the lock could be had, 0 after a normal run and when another copy was brought forward
// instead. `--demo` claims a bus name and a lock of its own, and runs only in the profile
// enterDemoProfile gave the process (2 otherwise). `arguments` is the command line, program
// first; `launchEnvironment` the environment the process was started with, taken before
// enterDemoProfile changed it, which every program started for the user gets.
int runApplication(QApplication& app, const QStringList& arguments, const QProcessEnvironment& launchEnvironment,
    const ApplicationHooks& hooks = {});

// Help, version and intents need no display: when the command line, as given, asks for one of
// them, answers over a core application and returns the exit code (an intent asks the running
// copy; a refused intent command line prints the usage and gives 2); otherwise nothing, and the
// program goes on to build the application object and run.
std::optional<int> answerWithoutDisplay(int& argc, char* argv[]);

// When the command line, as given, names the demo, gives this process the demo's own profile
// (demo::enterOwnProfile) before the application object reads any folder or starts a thread;
// the exit code 1, with the reason on standard error, when that profile cannot be had,
// otherwise nothing.
std::optional<int> enterDemoProfile(int argc, char* argv[]);

// False in a test or preview host ("XCTestConfigurationFilePath" or
// "XCODE_RUNNING_FOR_PREVIEWS" set, whatever the value): the update checker then cleans up
// nothing and checks nothing by itself.
bool checksUpdatesByItself(const QProcessEnvironment& environment);

// How long the launch waits for a late tray host in menu-bar-only mode: a minute. A test host
// may shorten it with "STELVANE_TRAY_HOST_WAIT_MS" (whole milliseconds, 0 to 60000, digits
// only); any other value, and the variable outside a test host, leave the minute.
std::chrono::milliseconds trayHostWait(const QProcessEnvironment& environment);

} // namespace stelvane
