#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <utility>

namespace mosaro {

// A call made on another thread than the one that made it, carried through Qt's event queue.
// The queue orders the two sides with a lock of Qt's own, which ThreadSanitizer does not see:
// to it, what the sending thread wrote into the call (its captures, and the event Qt builds
// around it) and what the receiving thread reads and frees look unordered. The call therefore
// carries an atomic of its own: moving it into Qt's event, the last write of the sending side,
// releases it, and the receiving side acquires it before it runs the call. Qt may free the call
// on the sending thread once both sides let go of it, so the receiving side releases a second
// atomic after the call and the destructor acquires it. It costs two atomic stores and loads.
template <class Call> class HandedOverCall
{
public:
    explicit HandedOverCall(Call call)
        : m_call(std::move(call))
    {
    }
    HandedOverCall(HandedOverCall&& other)
        : m_call(std::move(other.m_call))
    {
        m_sent.store(true, std::memory_order_release);
    }
    ~HandedOverCall() { m_ran.load(std::memory_order_acquire); }
    HandedOverCall(const HandedOverCall&) = delete;
    HandedOverCall& operator=(const HandedOverCall&) = delete;
    HandedOverCall& operator=(HandedOverCall&&) = delete;

    void operator()()
    {
        m_sent.load(std::memory_order_acquire);
        m_call();
        m_ran.store(true, std::memory_order_release);
    }

private:
    Call m_call;
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_ran{false};
};

// Runs `call` on the thread of `receiver` once its event loop gets to it; may be used from any
// thread. Nothing runs when the receiver is gone by then.
template <class Call> void handOver(QObject* receiver, Call call)
{
    QMetaObject::invokeMethod(receiver, HandedOverCall<Call>(std::move(call)), Qt::QueuedConnection);
}

} // namespace mosaro
