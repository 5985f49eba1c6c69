#include "platform/MemoryHints.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace mosaro::MemoryHints {

#ifdef __linux__
namespace {

// Older kernels lack it and answer EINVAL, which is fine.
constexpr int populateWrite = 23; // MADV_POPULATE_WRITE

size_t pageSize()
{
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

void preferHugePages(void* data, size_t size)
{
#ifdef MADV_HUGEPAGE
    // Only whole pages can be advised; the kernel uses huge pages where 2 MiB-aligned ones fit.
    const uintptr_t page = pageSize();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void populateForWriting(void* data, size_t size)
{
    const uintptr_t page = pageSize();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, populateWrite);
}

void release(void* data, size_t size)
{
    const uintptr_t page = pageSize();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}
#else
void preferHugePages(void*, size_t)
{
}
void release(void*, size_t)
{
}
void populateForWriting(void*, size_t)
{
}
#endif

} // namespace mosaro::MemoryHints
