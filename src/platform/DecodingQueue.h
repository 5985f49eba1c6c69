#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mosaro {

// One queued decode. The owner keeps it to cancel it and to recognise its result: a result is
// published only while its job is still the one its owner waits for.
class DecodeJob
{
public:
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<bool> m_cancelled{false};
};

using DecodeJobRef = std::shared_ptr<DecodeJob>;

// What a job tells the decoding queue about itself: how soon it is wanted (lower runs first; the
// board passes an item's squared distance from the middle of the view) and about how many bytes
// it holds while it runs.
struct DecodeOptions
{
    double urgency = 0;
    size_t memoryCost = 0;
};

// Runs decodes on worker threads of its own, several at once: the most urgent job first (lowest
// urgency value; equal ones first in first out), and only while the memory the running jobs
// declared stays within one budget (a job alone may exceed it, so none waits forever). A job's
// work runs on a worker and returns the step that publishes its result; that step is handed to
// the main thread with a queued call (a worker never waits for the main thread) and is skipped
// when the job was cancelled meanwhile. Cancelled jobs that have not started are skipped.
class DecodingQueue
{
public:
    using Publish = std::function<void()>;
    using Work = std::function<Publish(const DecodeJob&)>;

    using Options = DecodeOptions;

    // One worker per core the process may use but one, which stays free for the main thread.
    static int defaultWorkerCount();
    static constexpr size_t defaultMemoryBudget = size_t(768) << 20;

    explicit DecodingQueue(
        QString name, int workerCount = defaultWorkerCount(), size_t memoryBudget = defaultMemoryBudget);
    ~DecodingQueue();
    DecodingQueue(const DecodingQueue&) = delete;
    DecodingQueue& operator=(const DecodingQueue&) = delete;

    // The process's image decoding queue.
    static DecodingQueue& shared();

    const QString& name() const { return m_name; }
    int workerCount() const { return int(m_threads.size()); }
    size_t memoryBudget() const { return m_memoryBudget; }

    // Queues the work under a new job and returns the job. While a Batch of this queue is open on
    // the calling thread, the job waits in the batch until it closes.
    DecodeJobRef add(Work work, Options options = {});

    class Batch;

    // True when no job is queued or running; the results of the jobs that ran may still be on
    // their way to the main thread.
    bool isIdle();
    // How many jobs were ever queued.
    uint64_t addedCount();

    // Blocks until every queued job has run (tests and benchmarks; never the main thread of the
    // program, which must not wait for decodes). Published steps are still to be delivered.
    void waitUntilIdle();

    // Stops the queue at the end of the program without waiting: queued jobs are dropped and the
    // running ones are cancelled. True while one of those decodes is still running, which the
    // program then leaves to the end of the process instead of joining it.
    bool shutDown();

private:
    void run();

    struct Entry
    {
        DecodeJobRef job;
        Work work;
        size_t memoryCost = 0;
    };
    struct Waiting
    {
        double urgency = 0;
        Entry entry;
    };
    void addAll(std::vector<Waiting> waiting);
    // Keyed by urgency, then by arrival, so equal urgencies keep their order.
    using Key = std::pair<double, uint64_t>;

    bool canStart() const;

    QString m_name;
    size_t m_memoryBudget;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<Key, Entry> m_entries;
    uint64_t m_arrivals = 0;
    int m_running = 0;
    std::vector<DecodeJobRef> m_runningJobs;
    size_t m_memoryInUse = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Gathers the jobs the thread that opened it adds to one queue and queues them together when it
// closes: one lock and one wake for every decode a frame asks for, instead of taking the lock
// in turn with workers that each finish a small decode in less time than a frame takes to ask for
// the next. The jobs exist (and can be cancelled) at once; none starts before the batch closes.
// Batches nest: a job goes to the innermost batch open for its queue.
class DecodingQueue::Batch
{
public:
    explicit Batch(DecodingQueue& queue);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    friend class DecodingQueue;
    DecodingQueue& m_queue;
    Batch* m_outer;
    std::vector<Waiting> m_waiting;
};

} // namespace mosaro
