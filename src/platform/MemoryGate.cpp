/*
 * Counts declared costs under one mutex: a pass waits in its constructor until its cost fits, and
 * gives it back in its destructor.
 */
#include "platform/MemoryGate.h"

namespace mosaro {

MemoryGate::Pass::Pass(MemoryGate& gate, size_t cost)
    : m_gate(gate)
    , m_cost(cost)
{
    std::unique_lock lock(gate.m_mutex);
    gate.m_released.wait(lock, [&] { return gate.m_inUse == 0 || gate.m_inUse + cost <= gate.m_budget; });
    gate.m_inUse += cost;
}

MemoryGate::Pass::~Pass()
{
    {
        std::lock_guard lock(m_gate.m_mutex);
        m_gate.m_inUse -= m_cost;
    }
    // Waiters differ in cost, so waking just one could pick a piece that still does not fit.
    m_gate.m_released.notify_all();
}

size_t MemoryGate::inUse()
{
    std::lock_guard lock(m_mutex);
    return m_inUse;
}

} // namespace mosaro
