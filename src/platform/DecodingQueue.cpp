/*
 * Runs decode work on a fixed set of threads, lowest urgency value first, and passes results to
 * the application object. add puts a job in m_entries, or in the calling thread's innermost open
 * Batch for this queue, which delivers its jobs when destroyed. Each worker in run takes the first
 * entry once canStart allows, works without the lock and then gives back the job's memory cost.
 * m_mutex guards the entries, counters and running list; m_wake signals workers and m_idle those
 * waiting for the queue to empty.
 */
#include "platform/DecodingQueue.h"

#include "platform/HandOver.h"
#include "platform/UsableCores.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {
// The innermost batch open on this thread, whichever queue it gathers for; it leads to the ones
// open around it.
thread_local DecodingQueue::Batch* openBatch = nullptr;
} // namespace

int DecodingQueue::defaultWorkerCount()
{
    return backgroundWorkerCount();
}

DecodingQueue::DecodingQueue(QString name, int workerCount, size_t memoryBudget)
    : m_name(std::move(name))
    , m_memoryBudget(memoryBudget)
{
    for (int i = 0; i < std::max(1, workerCount); ++i)
        m_threads.emplace_back([this] { run(); });
}

// Entries still waiting are cancelled and dropped; the joins then wait for work already running.
DecodingQueue::~DecodingQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (auto& [key, e] : m_entries)
            e.job->cancel();
        m_entries.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

DecodingQueue& DecodingQueue::shared()
{
    static DecodingQueue queue(QStringLiteral("Mosaro image decoding"));
    return queue;
}

DecodeJobRef DecodingQueue::add(Work work, Options options)
{
    auto job = std::make_shared<DecodeJob>();
    // Not-a-number would break the ordering; such a job simply comes last.
    const double urgency = std::isnan(options.urgency) ? HUGE_VAL : options.urgency;
    // A gathered job stays out of m_entries until its batch ends, so isIdle and addedCount do not
    // see it yet.
    for (Batch* batch = openBatch; batch; batch = batch->m_outer) {
        if (&batch->m_queue == this) {
            batch->m_waiting.push_back({urgency, Entry{job, std::move(work), options.memoryCost}});
            return job;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_entries.emplace(Key{urgency, m_arrivals++}, Entry{job, std::move(work), options.memoryCost});
    }
    m_wake.notify_one();
    return job;
}

void DecodingQueue::addAll(std::vector<Waiting> waiting)
{
    if (waiting.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        for (Waiting& w : waiting) {
            // A job cancelled before its batch closed never needs a place in the queue.
            if (!w.entry.job->isCancelled())
                m_entries.emplace(Key{w.urgency, m_arrivals}, std::move(w.entry));
            // Cancelled jobs are counted too, so addedCount includes them.
            ++m_arrivals;
        }
    }
    m_wake.notify_all();
    // What the batch held (the works and their captures) is freed outside the lock.
}

DecodingQueue::Batch::Batch(DecodingQueue& queue)
    : m_queue(queue)
    , m_outer(openBatch)
{
    openBatch = this;
}

DecodingQueue::Batch::~Batch()
{
    // Restoring the outer pointer relies on batches closing in reverse order on the thread that
    // opened them, as nested scopes do.
    openBatch = m_outer;
    m_queue.addAll(std::move(m_waiting));
}

bool DecodingQueue::isIdle()
{
    std::lock_guard lock(m_mutex);
    return m_entries.empty() && m_running == 0;
}

uint64_t DecodingQueue::addedCount()
{
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

void DecodingQueue::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_entries.empty() && m_running == 0; });
}

// Only asks running jobs to stop and does not wait for them; true means a worker was still busy.
bool DecodingQueue::shutDown()
{
    bool busy = false;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (auto& [key, e] : m_entries)
            e.job->cancel();
        m_entries.clear();
        for (const DecodeJobRef& job : m_runningJobs)
            job->cancel();
        busy = m_running > 0;
    }
    m_wake.notify_all();
    return busy;
}

bool DecodingQueue::canStart() const
{
    if (m_entries.empty())
        return false;
    const size_t cost = m_entries.begin()->second.memoryCost;
    // With a budget of 100 and 60 in use, a job of 50 waits; once nothing runs, even a job of 500
    // starts, as it would otherwise wait forever. Only the first entry is looked at, so it holds
    // back smaller ones behind it.
    return m_running == 0 || m_memoryInUse + cost <= m_memoryBudget;
}

void DecodingQueue::run()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || canStart(); });
            if (m_stopping)
                return;
            auto first = m_entries.begin();
            entry = std::move(first->second);
            m_entries.erase(first);
            ++m_running;
            m_runningJobs.push_back(entry.job);
            m_memoryInUse += entry.memoryCost;
        }
        if (!entry.job->isCancelled()) {
            Publish publish = entry.work(*entry.job);
            QCoreApplication* app = QCoreApplication::instance();
            if (publish && app && !entry.job->isCancelled()) {
                // The job is held weakly so that a job its owner dropped publishes nothing.
                std::weak_ptr<DecodeJob> weakJob = entry.job;
                handOver(app, [weakJob, publish = std::move(publish)] {
                    // Checked again here, since the owner may drop or cancel the job after the
                    // hand-over.
                    const DecodeJobRef job = weakJob.lock();
                    if (job && !job->isCancelled())
                        publish();
                });
            }
        }
        {
            std::lock_guard lock(m_mutex);
            --m_running;
            m_runningJobs.erase(std::find(m_runningJobs.begin(), m_runningJobs.end(), entry.job));
            m_memoryInUse -= entry.memoryCost;
            // Drops the worker's hold on the job and its work before the lock is released, so a
            // thread woken from waitUntilIdle finds neither kept alive here.
            entry = Entry{};
        }
        // Freed memory may let a waiting job start on another worker.
        m_wake.notify_all();
        m_idle.notify_all();
    }
}

} // namespace mosaro
