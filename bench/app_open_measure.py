#!/usr/bin/env python3
"""Launches Mosaro with a board and measures, as a person would see it: the time until the window
shows the board's title, the longest stretch the main thread ran without a break (sampled from
/proc every millisecond or so), the time until every thread has gone quiet (the pictures in view
are decoded), and the peak resident memory. Beside them, measured in the same run: `cat` of the
same file. Run it on an X display (xvfb-run -a) with the program and the board as arguments.

A stretch ends when the main thread goes to sleep of its own accord (waiting for events); on a
loaded machine a stretch also spends time waiting for a core, so it is given both as wall time
and as the processor time the main thread used in it."""

import os
import subprocess
import sys
import time


def cat_seconds(path):
    start = time.monotonic()
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - start


def thread_state(pid):
    # The state follows the command name in parentheses, which may itself hold spaces.
    with open(f"/proc/{pid}/task/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def main_thread_sched(pid):
    # Nanoseconds run so far, and how often the thread went to sleep of its own accord.
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        run_ns = int(f.read().split()[0])
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return run_ns, int(line.split()[1])
    return run_ns, 0


def process_cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def title_shown(pid, title):
    # `search --pid --name` also gives the pid's windows whose name does not match, so each
    # window's name is read and compared here.
    found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", ".", "getwindowname", "%@"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return any(title in name for name in found.stdout.splitlines())


def main():
    program, board = sys.argv[1], sys.argv[2]
    title = os.path.basename(board).rsplit(".", 1)[0]
    reference = min(cat_seconds(board) for _ in range(3))
    size_mb = os.path.getsize(board) / 1e6

    start = time.monotonic()
    process = subprocess.Popen([program, board], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pid = process.pid
    titled_at = None
    longest_run = longest_cpu = 0.0
    stretch_wall, (stretch_cpu, sleeps) = start, (0, 0)
    stretches = []  # (start, wall, processor time) of each stretch over 50 ms of processor time
    last_title_check = 0.0
    last_busy = start
    last_ticks, last_tick_time = 0, start
    hz = os.sysconf("SC_CLK_TCK")
    try:
        while True:
            now = time.monotonic()
            run_ns, now_sleeps = main_thread_sched(pid)
            if now_sleeps != sleeps:
                # The thread slept since the last sample: the stretch before ended then.
                longest_run = max(longest_run, now - stretch_wall)
                longest_cpu = max(longest_cpu, (run_ns - stretch_cpu) / 1e9)
                if (run_ns - stretch_cpu) / 1e9 > 0.05:
                    stretches.append((stretch_wall - start, now - stretch_wall, (run_ns - stretch_cpu) / 1e9))
                stretch_wall, stretch_cpu, sleeps = now, run_ns, now_sleeps
            elif thread_state(pid) not in ("R", "D"):
                stretch_wall, stretch_cpu = now, run_ns
            if titled_at is None and now - last_title_check > 0.02:
                last_title_check = now
                if title_shown(pid, title):
                    titled_at = now - start
            if now - last_tick_time >= 0.1:
                ticks = process_cpu_ticks(pid)
                # More than a tenth of one core over the last 100 ms counts as still working.
                if (ticks - last_ticks) / hz > 0.01:
                    last_busy = now
                last_ticks, last_tick_time = ticks, now
            if titled_at is not None and now - last_busy > 1.5:
                break
            if now - start > 120:
                print("gave up after 120 s")
                break
            time.sleep(0.001)
        settled = last_busy - start
        peak = peak_rss_mb(pid)
    finally:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()

    print(f"board: {size_mb:.0f} MB, cores: {os.cpu_count()}, load average: {os.getloadavg()[0]:.1f}")
    print(f"reference: cat of the board {reference:.3f} s ({size_mb / reference:.0f} MB/s)")
    print(f"launch to title: {titled_at:.3f} s ({titled_at / reference:.1f}x cat)" if titled_at else "title never shown")
    print(f"launch to settled: {settled:.3f} s")
    print(f"longest main-thread run without a break: {longest_run * 1000:.0f} ms wall, "
          f"{longest_cpu * 1000:.0f} ms of processor time")
    for begun, wall, cpu in stretches:
        print(f"  stretch from {begun:.3f} s: {wall * 1000:.0f} ms wall, {cpu * 1000:.0f} ms of processor time")
    print(f"peak resident memory: {peak:.0f} MB")


if __name__ == "__main__":
    main()
