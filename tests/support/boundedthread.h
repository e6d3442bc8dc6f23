#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

// A thread a test starts and waits for, at most for a bound: a std::thread
// cannot be joined with a time-out, so the wait is for a promise the thread
// keeps when its work ends. A thread still at work then ends the test program
// with a message naming it, instead of waiting until ctest's time-out.
class BoundedThread
{
public:
    BoundedThread(const char* what, std::function<void()> work)
        : m_what(what), m_thread([this, work = std::move(work)] {
              try {
                  work();
              } catch (...) {
              }
              m_done.set_value();
          })
    {}
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;
    ~BoundedThread()
    {
        if (m_thread.joinable())
            join();
    }

    void join(std::chrono::seconds bound = std::chrono::seconds(30))
    {
        if (m_ended.wait_for(bound) != std::future_status::ready)
            qFatal("%s did not end within %lld s", m_what, static_cast<long long>(bound.count()));
        m_thread.join();
    }

private:
    const char* m_what;
    std::promise<void> m_done;
    std::future<void> m_ended = m_done.get_future();
    std::thread m_thread; // last: started once the promise is there
};
