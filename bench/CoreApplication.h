#pragma once

#include <QCoreApplication>

#include <string>

namespace stelvane::bench {

// The one QCoreApplication of a benchmark program without widgets, made on the first call
// (which names the program) so that event loops, timers and queued calls work inside the
// benchmarks.
inline QCoreApplication& coreApplication(const char* programName)
{
    static std::string name(programName);
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace stelvane::bench
