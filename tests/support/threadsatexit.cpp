// Compiled into every test program.
//
// Qt does not join the threads it ends: QThread::wait() returns once the
// thread has said it is finished, and the thread lets go of its own data only
// afterwards, on its way out. The test library ends its watchdog thread that
// way just before the program exits (Qt's network manager and host-name
// look-ups end theirs likewise), and one run in ten or so still has that
// thread when exit begins. Should the sanitizer build's leak checker look
// while the thread is on its way out, it reports the thread's data as leaked
// and fails a test program whose every test passed. Holding the exit until
// the process is down to its own thread closes that gap.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <dirent.h>

namespace {

int threadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 1;
    int count = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(tasks);
    return count;
}

void awaitOtherThreads()
{
    using namespace std::chrono_literals;
    // A thread that is still at work after this long is not on its way out.
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (threadCount() > 1) {
        if (std::chrono::steady_clock::now() > giveUp) {
            std::fprintf(stderr, "%d threads still run at exit\n", threadCount() - 1);
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// Registered before Qt builds any of its lazily made globals, so this runs
// after their destructors have ended their threads, and before the leak
// checker, which the sanitizer registered earlier still.
[[maybe_unused]] const int kRegistered = std::atexit(awaitOtherThreads);

} // namespace
