#pragma once

#include <QByteArray>
#include <cstddef>

namespace mosaro {

// Hints to the kernel about large buffers that are about to be filled. Faulting in fresh memory
// page by page is what dominates filling hundreds of megabytes (far more so in virtual machines),
// so large buffers are populated in one call and, where aligned, backed by huge pages. Every hint
// may be ignored; none changes what the memory holds.
namespace MemoryHints {

// Asks for transparent huge pages over the whole pages inside the range.
void preferHugePages(void* data, size_t size);

// Faults in the whole pages inside the range for writing, in one system call.
void populateForWriting(void* data, size_t size);

// An uninitialised array of `size` bytes that huge pages can back from its first byte to its
// last whole 2 MiB: large arrays are asked for with room to spare so that the system places them
// on a huge-page boundary (it does so for large mappings of whole huge pages). The spare room is
// never touched, so it costs address space only; the bytes past the last huge page are left to
// small pages. Smaller arrays, and every array where the system does not give huge pages only on
// request, are plain ones.
QByteArray hugePageBytes(qsizetype size);

// Gives the whole pages inside the range back to the system; they read as zero afterwards. For
// input that has been consumed and will not be read again.
void release(void* data, size_t size);

} // namespace MemoryHints
} // namespace mosaro
