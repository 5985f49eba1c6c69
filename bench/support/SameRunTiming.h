#pragma once

#include "platform/UsableCores.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <thread>
#include <vector>

namespace mosaro::bench {

// The median of a few timed runs, in milliseconds: the machine is shared, so one run says little.
template <typename F> double medianMs(int runs, F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Puts a measured figure beside its reference from the same run, with the goal it is held to.
inline void reportBeside(benchmark::State& state, double ms, double referenceMs, double goalMs)
{
    state.counters["ms"] = ms;
    state.counters["reference_ms"] = referenceMs;
    state.counters["ratio_to_reference"] = referenceMs > 0 ? ms / referenceMs : 0;
    state.counters["goal_ms"] = goalMs;
    state.counters["meets_goal"] = ms <= goalMs ? 1 : 0;
}

inline void printMachine(const char* what)
{
    double load[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("%s: %d usable cores, load average %.1f %.1f %.1f\n", what, mosaro::usableCoreCount(),
        load[0], load[1], load[2]);
    std::fflush(stdout);
}

} // namespace mosaro::bench
