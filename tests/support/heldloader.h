#pragma once

#include "saved/work/backgroundwork.h"

#include <QSemaphore>

#include <atomic>
#include <memory>

// Holds every piece of background work before it reads, until release() or the
// end of this object's life, so that a test can look at a window while its
// list is being read.
class HeldLoader
{
public:
    HeldLoader()
    {
        BackgroundWork::setBeforeRead([gate = m_gate] {
            gate->open.acquire();
            gate->passed.fetch_add(1);
            gate->open.release();
        });
    }
    ~HeldLoader()
    {
        release();
        BackgroundWork::setBeforeRead(nullptr);
    }
    HeldLoader(const HeldLoader&) = delete;
    HeldLoader& operator=(const HeldLoader&) = delete;

    void release()
    {
        if (!m_released)
            m_gate->open.release();
        m_released = true;
    }
    // How many pieces of work have gone past the gate.
    int passed() const { return m_gate->passed.load(); }

private:
    struct Gate
    {
        QSemaphore open;
        std::atomic<int> passed{0};
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    bool m_released = false;
};
