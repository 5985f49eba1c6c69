#include "platform/DecodingQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace mosaro {

DecodingQueue::DecodingQueue(QString name)
    : m_name(std::move(name))
{
    m_thread = std::thread([this] { run(); });
}

DecodingQueue::~DecodingQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (Entry& e : m_entries)
            e.job->cancel();
        m_entries.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

DecodingQueue& DecodingQueue::shared()
{
    static DecodingQueue queue(QStringLiteral("Mosaro image decoding"));
    return queue;
}

DecodeJobRef DecodingQueue::add(Work work)
{
    auto job = std::make_shared<DecodeJob>();
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({job, std::move(work)});
    }
    m_wake.notify_one();
    return job;
}

void DecodingQueue::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_entries.empty() && !m_busy; });
}

bool DecodingQueue::shutDown()
{
    bool busy = false;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (Entry& e : m_entries)
            e.job->cancel();
        m_entries.clear();
        if (m_running)
            m_running->cancel();
        busy = m_busy;
    }
    m_wake.notify_all();
    return busy;
}

void DecodingQueue::run()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_entries.empty(); });
            if (m_stopping)
                return;
            entry = std::move(m_entries.front());
            m_entries.pop_front();
            m_busy = true;
            m_running = entry.job;
        }
        if (!entry.job->isCancelled()) {
            Publish publish = entry.work(*entry.job);
            QCoreApplication* app = QCoreApplication::instance();
            if (publish && app && !entry.job->isCancelled()) {
                // The job is held weakly so that a job its owner dropped publishes nothing.
                std::weak_ptr<DecodeJob> weakJob = entry.job;
                QMetaObject::invokeMethod(
                    app,
                    [weakJob, publish = std::move(publish)] {
                        const DecodeJobRef job = weakJob.lock();
                        if (job && !job->isCancelled())
                            publish();
                    },
                    Qt::QueuedConnection);
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            m_running.reset();
            entry = Entry{};
        }
        m_idle.notify_all();
    }
}

} // namespace mosaro
