#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace mosaro {

// Lets work that holds much memory for a while run on several threads only while what the
// running pieces declared stays within one budget: a piece that would go over waits for others
// to finish, and a piece alone may exceed the budget, so none waits forever.
class MemoryGate
{
public:
    explicit MemoryGate(size_t budget)
        : m_budget(budget)
    {
    }
    MemoryGate(const MemoryGate&) = delete;
    MemoryGate& operator=(const MemoryGate&) = delete;

    // Holds its cost against the budget from its making to its end.
    class Pass
    {
    public:
        Pass(MemoryGate& gate, size_t cost);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        MemoryGate& m_gate;
        size_t m_cost;
    };

    size_t budget() const { return m_budget; }
    size_t inUse();

private:
    size_t m_budget;
    std::mutex m_mutex;
    std::condition_variable m_released;
    size_t m_inUse = 0;
};

} // namespace mosaro
