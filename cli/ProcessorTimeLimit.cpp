// ProcessorTimeLimit: the processor-time timer behind --timeout and the flag its signal sets.
#include "ProcessorTimeLimit.h"

#include <cmath>
#include <csignal>
#include <sys/time.h>

namespace {
volatile std::sig_atomic_t gExpired = 0;
bool gStopped = false;

void OnExpiry(int) { gExpired = 1; }
}   // namespace

void TProcessorTimeLimit::Start(double seconds)
{
    struct sigaction action {};
    action.sa_handler = OnExpiry;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPROF, &action, nullptr);
    // the profiling timer counts the time the program runs itself and the system runs for it
    itimerval timer {};
    double whole = 0;
    const double part = std::modf(seconds, &whole);
    timer.it_value.tv_sec = static_cast<time_t>(whole);
    timer.it_value.tv_usec = static_cast<suseconds_t>(part * 1e6);
    if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
        timer.it_value.tv_usec = 1;
    ::setitimer(ITIMER_PROF, &timer, nullptr);
}

bool TProcessorTimeLimit::GoOn()
{
    if (gExpired == 0)
        return true;
    gStopped = true;
    return false;
}

bool TProcessorTimeLimit::StoppedTheRun() { return gStopped; }
