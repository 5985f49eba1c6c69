#pragma once

namespace mosaro {

// How many processor cores this process may run on: the cores in the calling thread's affinity
// mask (which `taskset`, cgroup cpusets and container limits narrow, and which threads it starts
// inherit), not every core the machine has. At least 1. Every pool of worker threads sizes itself
// from here, so a program held to two cores does not start eight threads to share them.
int usableCoreCount();

// The worker threads for background work beside a window: one core is left to the main thread,
// which goes on drawing and answering meanwhile. At least 1.
int backgroundWorkerCount();

} // namespace mosaro
