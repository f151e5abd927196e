// A tool that will not end by itself and ignores the request to terminate: it prints its
// process id, then waits for signals until it is killed.
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main()
{
    std::signal(SIGTERM, SIG_IGN);
    std::printf("%d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}
