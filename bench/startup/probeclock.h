#pragma once

// The probes' figure: the time from the moment the driver started the process
// (the monotonic clock's reading in nanoseconds, passed in STARTUP_PROBE_T0)
// to the moment the probe quits, printed on standard output. What follows
// that moment, the teardown, differs between the program and a bare window
// and is not start-up.

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>

inline void ReportTimeAtQuit()
{
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        const char* started = std::getenv("STARTUP_PROBE_T0");
        if (!started)
            return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long nanoseconds =
            now.tv_sec * 1000000000LL + now.tv_nsec - std::strtoll(started, nullptr, 10);
        std::printf("%.3f\n", double(nanoseconds) / 1e6);
        std::fflush(stdout);
    });
}
