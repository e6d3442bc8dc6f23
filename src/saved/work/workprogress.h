#pragma once

#include <QtGlobal>

#include <atomic>

// How far a piece of work on a worker thread has come, in thousandths, for
// the window that shows it. The work tells it with reportProgress() from
// wherever it is, without being handed anything: a watch on its thread says
// where the reports go, and stages say which share of the whole a part of the
// work is.
class WorkProgress
{
public:
    // -1 until the work first tells; never goes back.
    int permille() const { return m_permille.load(std::memory_order_relaxed); }
    void reset() { m_permille.store(-1, std::memory_order_relaxed); }

    // While it lives, reports made on this thread go to progress.
    class Watch
    {
    public:
        explicit Watch(WorkProgress& progress);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        WorkProgress* m_before;
    };

private:
    friend void reportProgress(qint64 done, qint64 total);
    std::atomic<int> m_permille{-1};
};

// While it lives, reports on this thread count as the share from .. to (in
// thousandths) of the stage around it, or of the whole work.
class ProgressStage
{
public:
    ProgressStage(int from, int to);
    ~ProgressStage();
    ProgressStage(const ProgressStage&) = delete;
    ProgressStage& operator=(const ProgressStage&) = delete;

private:
    double m_beforeFrom;
    double m_beforeTo;
};

// Tells the watch on this thread, if there is one, that done of total of the
// present stage is done. Costs next to nothing when no one watches.
void reportProgress(qint64 done, qint64 total);
