#pragma once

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

// Gives the whole pages inside the range back to the system; they read as zero afterwards. For
// input that has been consumed and will not be read again.
void release(void* data, size_t size);

} // namespace MemoryHints
} // namespace mosaro
