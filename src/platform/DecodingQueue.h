#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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

// Runs decodes one at a time, first in first out, on a worker thread of its own. A job's work
// runs on the worker and returns the step that publishes its result; that step is handed to the
// main thread with a queued call (the worker never waits for the main thread) and is skipped when
// the job was cancelled meanwhile. Cancelled jobs that have not started are skipped.
class DecodingQueue
{
public:
    using Publish = std::function<void()>;
    using Work = std::function<Publish(const DecodeJob&)>;

    explicit DecodingQueue(QString name);
    ~DecodingQueue();
    DecodingQueue(const DecodingQueue&) = delete;
    DecodingQueue& operator=(const DecodingQueue&) = delete;

    // The process's image decoding queue.
    static DecodingQueue& shared();

    const QString& name() const { return m_name; }

    // Queues the work under a new job and returns the job.
    DecodeJobRef add(Work work);

    // Blocks until every queued job has run (tests and benchmarks; never the main thread of the
    // program, which must not wait for decodes). Published steps are still to be delivered.
    void waitUntilIdle();

    // Stops the queue at the end of the program without waiting: queued jobs are dropped and the
    // running one is cancelled. True while that decode is still running, which the program then
    // leaves to the end of the process instead of joining it.
    bool shutDown();

private:
    void run();

    struct Entry
    {
        DecodeJobRef job;
        Work work;
    };

    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Entry> m_entries;
    bool m_busy = false;
    DecodeJobRef m_running;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace mosaro
