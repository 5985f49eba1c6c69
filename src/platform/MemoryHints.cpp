#include "platform/MemoryHints.h"

#include <QFile>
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

constexpr uintptr_t hugePage = uintptr_t(2) << 20;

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

namespace {

// Whether the system gives huge pages only where they are asked for. Where it gives them
// everywhere, the headers' first touch would take a whole huge page of its own; where it never
// does, asking is pointless. Either way a plain array is the better one.
bool hugePagesOnlyWhenAdvised()
{
    static const bool advised = [] {
        QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        return mode.open(QIODevice::ReadOnly) && mode.readAll().contains("[madvise]");
    }();
    return advised;
}

} // namespace

QByteArray hugePageBytes(qsizetype size)
{
    // Below this the part huge pages can back is small, and the spare room is not worth it.
    if (size < qsizetype(hugePage) || !hugePagesOnlyWhenAdvised())
        return QByteArray(size, Qt::Uninitialized);
    // Asked for whole huge pages, the allocator maps exactly that much and the system places the
    // mapping on a huge-page boundary. The allocator's and the array's headers take the start of
    // the first huge page, already written before any advice could be given, so the bytes start
    // at the second one; the rest of the first stays untouched address space.
    constexpr qsizetype headers = 2048;
    const qsizetype whole = (size + qsizetype(hugePage) - 1) / qsizetype(hugePage) * qsizetype(hugePage);
    QByteArray bytes;
    bytes.reserve(whole + qsizetype(hugePage) - headers);
    const uintptr_t reserved = reinterpret_cast<uintptr_t>(bytes.data());
    const qsizetype skip = qsizetype(hugePage - (reserved & (hugePage - 1)));
    if (skip + size > bytes.capacity() || skip < qsizetype(hugePage) - headers) {
        // Not placed as asked (the allocator took it from its heap): as it comes, advised where
        // whole huge pages fit.
        bytes.resize(size);
        preferHugePages(bytes.data(), size_t(size));
        return bytes;
    }
    bytes.resize(skip + size);
    // Dropping the front of an unshared array moves its start without copying.
    bytes.remove(0, skip);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(bytes.constData());
    const uintptr_t lastHuge = (begin + uintptr_t(size)) & ~(hugePage - 1);
#ifdef MADV_HUGEPAGE
    // The bytes past the last whole huge page are not advised, so they take small pages.
    if (lastHuge > begin)
        madvise(reinterpret_cast<void*>(begin), lastHuge - begin, MADV_HUGEPAGE);
#endif
    return bytes;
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
QByteArray hugePageBytes(qsizetype size)
{
    return QByteArray(size, Qt::Uninitialized);
}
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
