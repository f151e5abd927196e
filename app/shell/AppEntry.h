#pragma once

class QApplication;

namespace stelvane {

// The program's entry over the application object: reads the command line, the environment,
// the standard folders, the system's zone and locale and the executable path (the only code
// that does), keeps a second copy from running, opens the session store and builds the
// composition root, then runs the event loop. Returns the exit code: 2 for a command line
// that cannot run, 1 when another copy holds the instance lock, 0 after a normal run and when
// another copy was brought forward instead.
int runApplication(QApplication& app);

} // namespace stelvane
