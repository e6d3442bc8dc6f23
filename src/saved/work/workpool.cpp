/*
 * Owns a QThreadPool whose idle threads never expire, and deletes it only once idle.
 */
#include "saved/work/workpool.h"

WorkPool::WorkPool(int threads) : m_pool(new QThreadPool)
{
    m_pool->setMaxThreadCount(threads);
    m_pool->setExpiryTimeout(-1);
}

WorkPool::~WorkPool()
{
    constexpr int kExitWaitMs = 10000;
    if (m_pool->waitForDone(kExitWaitMs))
        delete m_pool;
}
