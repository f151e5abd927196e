// A tool that will not end by itself and ignores the request to terminate: it prints its
// process id, then waits for signals until it is killed. It leaves SIGTERM blocked as it may
// have found it, so a request that came before it set the signal aside never reaches it.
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
