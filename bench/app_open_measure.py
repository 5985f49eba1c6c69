#!/usr/bin/env python3
"""Launches Mosaro with a board and measures, as a person would see it: the time until the window
shows the board's title, the longest stretch the main thread ran without a break (sampled from
/proc every millisecond or so), the time until every thread has gone quiet (the pictures in view
are decoded), and the peak resident memory. Beside them, measured in the same run: `cat` of the
same file. Run it on an X display (xvfb-run -a) with the program and the board as arguments.
With --save after them it then saves the board over itself with Ctrl+S, as a person would, and
measures the same for the save: the time until the file is replaced (the save is on the disk then)
and until every thread has gone quiet, and the longest main-thread stretch, beside `cp` of the
board to a new file followed by `sync` of the copy in the same run (the disk's own bound: a save
has to reach the disk before it replaces the old file).

A stretch ends when the main thread goes to sleep of its own accord (waiting for events); on a
loaded machine a stretch also spends time waiting for a core, so it is given both as wall time
and as the processor time the main thread used in it.

Two measures work with pictures made for them (photo_fixtures.py; cjpeg and djpeg come with
libjpeg-turbo-progs, the paste uses xclip), kept in a folder (default /tmp/mosaro-measure-photos):
  app_open_measure.py PROGRAM --zoom-out [FOLDER] [--runs N]
      a board of 500 photos of 2 MP (1633 x 1225 JPEG) opened at 5 % and, once it has settled,
      zoomed out to 1 % with nine wheel notches at the middle of the window
  app_open_measure.py PROGRAM --paste [FOLDER] [--runs N]
      10 JPEGs of 24 MP (6000 x 4000) put on the clipboard as files and pasted into an empty board
Each gives, from the first wheel notch or the paste on: the main thread's processor time in all,
its longest stretch without a break, and the time until every thread has gone quiet (every picture
in view is drawn), beside the same files decoded at an eighth of their size by `djpeg -scale 1/8`
on as many processes at once as the process may use cores, in the same run. Every run starts the
program anew, so each figure is a first occurrence; with --runs the medians follow.

  app_open_measure.py PROGRAM --notes-frame [COUNT] [--select-all] [--runs N]
      the frame time with a board of COUNT notes (default 20 000) all in view, in a window of
      1880 x 1080 (an X display of at least 1920 x 1200): the board is panned with the middle
      button a few points at a time, and each step's main-thread processor time (the pan and its
      frame) is given, the first and the median, beside the same steps on an empty board in the
      same run (what any frame of that window costs); --select-all selects every note first.

  app_open_measure.py PROGRAM --undo-notes [COUNT] [--runs N]
      a board of COUNT notes (default 20 000), all selected and nudged with the right arrow key,
      then Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z and Ctrl+Shift+Z: the main thread's processor time and
      longest stretch for each key until the program has gone quiet, beside the nudge itself (the
      edit the undo takes back, with the same frame to draw) in the same run. Each run starts the
      program anew, so the first undo and redo are first occurrences.

  app_open_measure.py PROGRAM --open-notes [COUNT] [--runs N]
  app_open_measure.py PROGRAM --open-images [COUNT] [--runs N]
      a board made for the measure, of COUNT notes (default 50 000) or of COUNT small pictures
      (48 x 36 PNG, default 100 000), opened at launch in a window of 1880 x 1080: the time from the
      window's showing to the board's first frame (read from captures of the window), to its title
      and to settled, the main thread's processor time and longest stretch, beside `cat` of the
      board and the same program started with no board (its window to its first frame). Beside
      the longest stretch, the longest gap between the event loop's polls from the window on
      (perf's poll tracepoints on the main thread, run as root): a stretch ends at any sleep, a
      wait on a lock or on the X server included, so only the gap shows a window that is blocked
      rather than busy."""

import base64
import json
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import zlib

import photo_fixtures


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


def rss_mb(pid, field="VmHWM:"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field):
                return int(line.split()[1]) / 1024
    return 0


def peak_rss_mb(pid):
    return rss_mb(pid)


def title_shown(pid, title):
    # `search --pid --name` also gives the pid's windows whose name does not match, so each
    # window's name is read and compared here.
    found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", ".", "getwindowname", "%@"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return any(title in name for name in found.stdout.splitlines())


class MainThreadWatch:
    """Samples the main thread's stretches of running without a break and whether the process
    still works, from one moment on."""

    def __init__(self, pid, start):
        self.pid, self.start = pid, start
        self.longest_run = self.longest_cpu = 0.0
        self.stretch_wall = start
        self.stretch_cpu, self.sleeps = main_thread_sched(pid)
        self.first_cpu = self.stretch_cpu
        self.stretches = []  # (start, wall, processor time) of each stretch over 50 ms of processor time
        self.last_busy = start
        self.last_ticks, self.last_tick_time = process_cpu_ticks(pid), start
        self.hz = os.sysconf("SC_CLK_TCK")

    def sample(self, now):
        run_ns, now_sleeps = main_thread_sched(self.pid)
        if now_sleeps != self.sleeps:
            # The thread slept since the last sample: the stretch before ended then.
            self.longest_run = max(self.longest_run, now - self.stretch_wall)
            cpu = (run_ns - self.stretch_cpu) / 1e9
            self.longest_cpu = max(self.longest_cpu, cpu)
            if cpu > 0.05:
                self.stretches.append((self.stretch_wall - self.start, now - self.stretch_wall, cpu))
            self.stretch_wall, self.stretch_cpu, self.sleeps = now, run_ns, now_sleeps
        elif thread_state(self.pid) not in ("R", "D"):
            self.stretch_wall, self.stretch_cpu = now, run_ns
        if now - self.last_tick_time >= 0.1:
            ticks = process_cpu_ticks(self.pid)
            # More than a tenth of one core over the last 100 ms counts as still working.
            if (ticks - self.last_ticks) / self.hz > 0.01:
                self.last_busy = now
            self.last_ticks, self.last_tick_time = ticks, now

    def quiet_for(self, now, seconds):
        return now - self.last_busy > seconds

    def main_thread_cpu(self):
        # Seconds of processor time the main thread used since the watch began.
        return (main_thread_sched(self.pid)[0] - self.first_cpu) / 1e9

    def report(self):
        print(f"longest main-thread run without a break: {self.longest_run * 1000:.0f} ms wall, "
              f"{self.longest_cpu * 1000:.0f} ms of processor time")
        for begun, wall, cpu in self.stretches:
            print(f"  stretch from {begun:.3f} s: {wall * 1000:.0f} ms wall, {cpu * 1000:.0f} ms of processor time")


class PollGaps:
    """Records when the main thread enters and leaves poll() (perf's syscall tracepoints, on that
    thread alone) and gives the longest gap between the event loop's polls: from the return of one
    to the start of the next. Unlike a stretch, a gap does not end when the thread waits on a lock
    or on the X server, so it shows a window that is blocked as well as one that is busy. The event
    loop's polls are those with a finite timeout; the X connection's own waits use none."""

    def __init__(self, pid):
        self.pid, self.process, self.data = pid, None, None
        if shutil.which("perf") is None:
            return
        handle, self.data = tempfile.mkstemp(suffix=".perf")
        os.close(handle)
        self.process = subprocess.Popen(
            ["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-e", "syscalls:sys_enter_poll", "-e",
             "syscalls:sys_exit_poll", "-t", str(pid), "-o", self.data],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def finish(self, since):
        """Stops recording; the longest gap that began after `since` (a time.monotonic() value), as
        (seconds, when it began in seconds after `since`), or None when perf could not record."""
        if self.process is None:
            return None
        try:
            self.process.send_signal(2)
            self.process.wait(60)
            script = subprocess.run(["perf", "script", "-i", self.data], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True).stdout
        finally:
            os.unlink(self.data)
        longest, in_loop_poll, last_return = None, False, None
        for line in script.splitlines():
            found = re.search(r"\s([\d.]+):\s+syscalls:sys_(enter|exit)_poll:(.*)", line)
            if not found:
                continue
            at, kind, rest = float(found.group(1)), found.group(2), found.group(3)
            if kind == "enter":
                timeout = re.search(r"timeout_msecs: (0x[0-9a-f]+)", rest)
                in_loop_poll = timeout is not None and int(timeout.group(1), 16) not in (0xffffffff,
                                                                                      0xffffffffffffffff)
                if in_loop_poll and last_return is not None and last_return >= since:
                    gap = (at - last_return, last_return - since)
                    longest = gap if longest is None or gap > longest else longest
            elif in_loop_poll:
                last_return = at
                in_loop_poll = False
        return longest if longest is not None else (float("nan"), float("nan"))


def cp_seconds(path):
    copy = path + ".measure-copy"
    try:
        start = time.monotonic()
        subprocess.run(["cp", path, copy], check=True)
        subprocess.run(["sync", copy], check=False)
        return time.monotonic() - start
    finally:
        if os.path.exists(copy):
            os.remove(copy)


def measure_save(pid, board, size_mb):
    reference = min(cp_seconds(board) for _ in range(2))
    windows = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "."],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    title = os.path.basename(board).rsplit(".", 1)[0]
    window = next((w for w in windows if title in subprocess.run(
        ["xdotool", "getwindowname", w], stdout=subprocess.PIPE, text=True).stdout), None)
    if window is None:
        print("save: the board's window was not found")
        return
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], stderr=subprocess.DEVNULL)
    modified = os.stat(board).st_mtime_ns
    start = time.monotonic()
    subprocess.run(["xdotool", "key", "--window", window, "ctrl+s"], check=True)
    watch = MainThreadWatch(pid, start)
    written_at = None
    while time.monotonic() - start < 120:
        now = time.monotonic()
        watch.sample(now)
        if written_at is None and os.stat(board).st_mtime_ns != modified:
            written_at = now - start
        if written_at is not None and watch.quiet_for(now, 1.0):
            break
        time.sleep(0.001)
    print(f"load average: {os.getloadavg()[0]:.1f}")
    print(f"reference: cp of the board and sync of the copy {reference:.3f} s ({size_mb / reference:.0f} MB/s)")
    if written_at is None:
        print("save: the file was never replaced")
        return
    # The replace waits for the disk after the last byte is written, with no processor busy.
    saved = max(watch.last_busy - start, written_at)
    print(f"save to file replaced: {written_at:.3f} s ({size_mb / written_at:.0f} MB/s, "
          f"{reference / written_at:.2f}x the rate of cp and sync)")
    print(f"save to settled: {saved:.3f} s ({size_mb / saved:.0f} MB/s)")
    watch.report()


NOTES_WINDOW = (1880, 1080)


def notes_board(path, count):
    # Notes of two short lines in rows of 200, the camera fitting all of them into the window.
    columns, pitch_x, pitch_y, width, height = 200, 180.0, 100.0, 160.0, 80.0
    items = [{"kind": "note", "cx": (i % columns) * pitch_x, "cy": (i // columns) * pitch_y, "w": width,
              "h": height, "rotation": 0, "opacity": 1, "grayscale": False, "bilinear": False, "name": "",
              "crop": [0, 0, 1, 1], "text": f"Note {i}\nsecond line", "fontSize": 16,
              "id": str(uuid.UUID(int=i + 1)).upper()} for i in range(count)]
    used_columns = min(count, columns)
    rows = (count + columns - 1) // columns
    extent = ((used_columns - 1) * pitch_x + width, (rows - 1) * pitch_y + height)
    # The view is the window less its header; a little room is left on every side.
    zoom = 0.95 * min(NOTES_WINDOW[0] / extent[0], (NOTES_WINDOW[1] - 80) / extent[1])
    document = {"format": "mosaro", "background": {"r": 0.11, "g": 0.11, "b": 0.12, "a": 1},
                "camera": {"cx": (used_columns - 1) * pitch_x / 2, "cy": (rows - 1) * pitch_y / 2, "zoom": zoom},
                "items": items}
    with open(path, "w") as f:
        json.dump(document, f)
    return zoom


def launch_quiet(program, arguments, settings_folder, title):
    # Starts the program with settings of its own and waits for its window and for it to go quiet.
    env = dict(os.environ, XDG_CONFIG_HOME=settings_folder)
    process = subprocess.Popen([program] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env)
    pid, start, window = process.pid, time.monotonic(), None
    while not os.path.exists(f"/proc/{pid}/task/{pid}/schedstat"):
        time.sleep(0.001)
    watch = MainThreadWatch(pid, start)
    while time.monotonic() - start < 120:
        now = time.monotonic()
        watch.sample(now)
        if window is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", title],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
            window = found[0] if found else None
        if window is not None and watch.quiet_for(now, 1.5):
            break
        time.sleep(0.01)
    return process, window


def pan_step_times(pid, window, steps, select_all):
    # Main-thread processor time of each middle-button pan step, once the thread has gone quiet.
    geometry = dict(line.split("=", 1) for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", window], stdout=subprocess.PIPE, text=True).stdout.split())
    # Off the middle, where an empty board has its add button.
    x, y = int(geometry["X"]) + int(geometry["WIDTH"]) // 3, int(geometry["Y"]) + int(geometry["HEIGHT"]) // 3
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
    if select_all:
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+a"], check=True)
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "mousedown", "2"], check=True)
    time.sleep(0.3)
    times = []
    try:
        for step in range(steps):
            before = main_thread_sched(pid)[0]
            subprocess.run(["xdotool", "mousemove", str(x + (6 if step % 2 == 0 else 0)), str(y)], check=True)
            last, still_since, begun = before, time.monotonic(), time.monotonic()
            while time.monotonic() - begun < 2:
                time.sleep(0.002)
                now_ns = main_thread_sched(pid)[0]
                if now_ns != last:
                    last, still_since = now_ns, time.monotonic()
                elif time.monotonic() - still_since > 0.04 and thread_state(pid) not in ("R", "D"):
                    break
            times.append((last - before) / 1e6)
    finally:
        subprocess.run(["xdotool", "mouseup", "2"], check=False)
    return times


def measure_notes_frame(program, count, select_all, runs):
    steps = 30
    print(f"frames with {count} notes in view in a {NOTES_WINDOW[0]} x {NOTES_WINDOW[1]} window"
          f"{', every note selected' if select_all else ''}; cores usable: {len(os.sched_getaffinity(0))} "
          f"of {os.cpu_count()}")
    with tempfile.TemporaryDirectory() as folder:
        board = os.path.join(folder, f"notes-{count}.mosaro")
        zoom = notes_board(board, count)
        settings = os.path.join(folder, "settings")
        os.makedirs(os.path.join(settings, "mosaro"))
        with open(os.path.join(settings, "mosaro", "settings.json"), "w") as f:
            json.dump({"boardWindowSize": f"{{{NOTES_WINDOW[0]}, {NOTES_WINDOW[1]}}}"}, f)
        medians = []
        for run in range(runs):
            figures = {}
            for name, arguments, title in (("notes", [board], f"notes-{count}"), ("empty board", [], "Mosaro")):
                process, window = launch_quiet(program, arguments, settings, title)
                try:
                    if window is None:
                        print(f"{name}: the window never showed")
                        return
                    figures[name] = pan_step_times(process.pid, window, steps, select_all and bool(arguments))
                finally:
                    process.terminate()
                    try:
                        process.wait(5)
                    except subprocess.TimeoutExpired:
                        process.kill()
            notes, empty = figures["notes"], figures["empty board"]
            print(f"run {run + 1} (zoom {zoom:.4f}, load average {os.getloadavg()[0]:.1f}): a frame with the "
                  f"notes: first {notes[0]:.1f} ms, median {statistics.median(notes):.1f} ms, "
                  f"longest {max(notes):.1f} ms; reference, the empty board: first {empty[0]:.1f} ms, "
                  f"median {statistics.median(empty):.1f} ms (goal: 16 ms with the notes)")
            medians.append((statistics.median(notes), statistics.median(empty)))
        if runs > 1:
            print(f"median of {runs} runs: {statistics.median(m[0] for m in medians):.1f} ms with the notes, "
                  f"{statistics.median(m[1] for m in medians):.1f} ms on the empty board")


def settle_after_key(pid, keys, limit=60):
    # Presses keys in the focused window and follows the main thread until the program has gone
    # quiet: its processor time for the key, and its longest stretch without a break (wall, cpu).
    before = main_thread_sched(pid)[0]
    start = time.monotonic()
    subprocess.run(["xdotool", "key", keys], check=True)
    watch = MainThreadWatch(pid, start)
    while time.monotonic() - start < limit:
        now = time.monotonic()
        watch.sample(now)
        if now - start > 0.3 and watch.quiet_for(now, 0.5):
            break
        time.sleep(0.001)
    return (main_thread_sched(pid)[0] - before) / 1e6, watch.longest_run * 1000, watch.longest_cpu * 1000


def stop(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()


def window_settings(folder):
    # Settings of the program's own, with the window at the measure's size.
    settings = os.path.join(folder, "settings")
    os.makedirs(os.path.join(settings, "mosaro"), exist_ok=True)
    with open(os.path.join(settings, "mosaro", "settings.json"), "w") as f:
        json.dump({"boardWindowSize": f"{{{NOTES_WINDOW[0]}, {NOTES_WINDOW[1]}}}"}, f)
    return settings


def measure_undo_notes(program, count, runs):
    print(f"undo of a nudge of {count} notes, every note selected and in view; cores usable: "
          f"{len(os.sched_getaffinity(0))} of {os.cpu_count()}")
    keys = (("nudge (reference)", "Right"), ("first undo", "ctrl+z"), ("first redo", "ctrl+shift+z"),
            ("second undo", "ctrl+z"), ("second redo", "ctrl+shift+z"))
    figures = {name: [] for name, _ in keys}
    with tempfile.TemporaryDirectory() as folder:
        board = os.path.join(folder, f"notes-{count}.mosaro")
        notes_board(board, count)
        settings = window_settings(folder)
        for run in range(runs):
            process, window = launch_quiet(program, [board], settings, f"notes-{count}")
            try:
                if window is None:
                    print("the window never showed")
                    return
                subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
                settle_after_key(process.pid, "ctrl+a")
                line = []
                for name, key in keys:
                    cpu, wall, stretch = settle_after_key(process.pid, key)
                    figures[name].append((cpu, wall, stretch))
                    line.append(f"{name}: {cpu:.0f} ms of processor time, longest stretch {wall:.0f} ms wall "
                                f"({stretch:.0f} ms processor)")
                print(f"run {run + 1} (load average {os.getloadavg()[0]:.1f}): " + "; ".join(line))
            finally:
                stop(process)
    if runs > 1:
        print("medians: " + "; ".join(
            f"{name}: {statistics.median(f[0] for f in values):.0f} ms, longest stretch "
            f"{statistics.median(f[1] for f in values):.0f} ms" for name, values in figures.items()))
    print("goal: no stretch over 50 ms (100 ms on a loaded machine)")


IMAGE_CARD = (48, 36)


def tiny_png(width, height, top, bottom):
    # A picture of its own for each item, of two colours, a few dozen bytes.
    rows = [b"\0" + bytes(top if y < height // 2 else bottom) * width for y in range(height)]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def images_board(path, count):
    # Small pictures in rows, the camera fitting all of them into the window.
    width, height = IMAGE_CARD
    pitch_x, pitch_y = width + 8, height + 8
    columns = max(1, round((count * pitch_y * NOTES_WINDOW[0] / (pitch_x * NOTES_WINDOW[1])) ** 0.5))
    rows = (count + columns - 1) // columns
    with open(path, "w") as f:
        extent = ((min(count, columns) - 1) * pitch_x + width, (rows - 1) * pitch_y + height)
        zoom = 0.95 * min(NOTES_WINDOW[0] / extent[0], (NOTES_WINDOW[1] - 80) / extent[1])
        compact = {"separators": (",", ":")}
        f.write(json.dumps({"format": "mosaro", "background": {"r": 0.11, "g": 0.11, "b": 0.12, "a": 1},
                            "camera": {"cx": (min(count, columns) - 1) * pitch_x / 2,
                                       "cy": (rows - 1) * pitch_y / 2, "zoom": zoom}}, **compact)[:-1])
        f.write(',"items":[')
        for i in range(count):
            top = ((i * 37) % 256, (i * 91) % 256, (i * 53) % 256)
            bottom = (255 - top[0], (top[1] + 128) % 256, top[2] // 2)
            record = {"kind": "image", "cx": (i % columns) * pitch_x, "cy": (i // columns) * pitch_y, "w": width,
                      "h": height, "rotation": 0, "opacity": 1, "grayscale": False, "bilinear": True,
                      "name": f"{i}.png", "crop": [0, 0, 1, 1],
                      "imageData": base64.b64encode(tiny_png(width, height, top, bottom)).decode()}
            f.write(("," if i else "") + json.dumps(record, **compact))
        f.write("]}")


def capture(window):
    # The window's pixels as (width, height, rows of BGRX bytes), from xwd; None when it failed.
    shot = subprocess.run(["xwd", "-silent", "-id", window], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    data = shot.stdout
    if shot.returncode != 0 or len(data) < 100:
        return None
    header = struct.unpack(">25I", data[:100])
    header_size, width, height, bits, line, colours = header[0], header[4], header[5], header[11], header[12], header[19]
    if bits != 32:
        return None
    start = header_size + colours * 12
    return width, height, line, data[start:]


def board_drawn(shot, reference):
    # True when the canvas of the capture (below the header, clear of the window's edges) shows the
    # board: at least 1 % of its points neither black (not yet drawn) nor as the empty board has them.
    if shot is None or reference is None:
        return False
    width, height, line, pixels = shot
    ref_width, ref_height, ref_line, ref_pixels = reference
    differing = total = 0
    for y in range(60, min(height, ref_height) - 60, 9):
        for x in range(20, min(width, ref_width) - 20, 9):
            at, ref_at = y * line + x * 4, y * ref_line + x * 4
            b, g, r = pixels[at], pixels[at + 1], pixels[at + 2]
            total += 1
            if max(r, g, b) <= 12:
                continue
            rb, rg, rr = ref_pixels[ref_at], ref_pixels[ref_at + 1], ref_pixels[ref_at + 2]
            if max(abs(r - rr), abs(g - rg), abs(b - rb)) > 8:
                differing += 1
    return total > 0 and differing >= total / 100


def visible_window(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    return found[0] if found else None


def follow_open(program, arguments, settings, title, reference_shot):
    # Launches the program and follows it until it has gone quiet: when its window showed, when the
    # window first showed a frame (the empty board's own with no reference given, else one unlike
    # it), when the title named the board, and the main thread's figures.
    env = dict(os.environ, XDG_CONFIG_HOME=settings)
    # The pointer away from where the window opens, so that nothing in it shows hover.
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
    start = time.monotonic()
    process = subprocess.Popen([program] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env)
    pid = process.pid
    shown = drawn = titled = None
    shot = None
    last_look = 0.0
    polls = None
    try:
        while not os.path.exists(f"/proc/{pid}/task/{pid}/schedstat"):
            time.sleep(0.001)
        first_cpu = main_thread_sched(pid)[0]
        watch = MainThreadWatch(pid, start)
        polls = PollGaps(pid)
        while time.monotonic() - start < 180:
            now = time.monotonic()
            watch.sample(now)
            if now - last_look > 0.02 and (drawn is None or titled is None):
                last_look = now
                window = visible_window(pid)
                if window is not None and shown is None:
                    shown = now - start
                if window is not None and drawn is None:
                    shot = capture(window)
                    looked = time.monotonic() - start
                    if reference_shot is None:
                        if shot is not None and any(shot[3][i] > 12 for i in range(0, len(shot[3]), 4097)):
                            drawn = looked
                    elif board_drawn(shot, reference_shot):
                        drawn = looked
                if titled is None and title and title_shown(pid, title):
                    titled = time.monotonic() - start
            if drawn is not None and (titled is not None or not title) and watch.quiet_for(now, 1.5):
                break
            time.sleep(0.001)
        settled = watch.last_busy - start
        if reference_shot is None:
            # The empty board as it stays, for telling the board's first frame from it.
            window = visible_window(pid)
            shot = capture(window) if window is not None else None
        if os.environ.get("MOSARO_MEASURE_CAPTURES") and shot is not None:
            with open(os.path.join(os.environ["MOSARO_MEASURE_CAPTURES"], f"{title or 'empty'}.raw"), "wb") as f:
                f.write(struct.pack(">3I", shot[0], shot[1], shot[2]) + shot[3])
        cpu = (main_thread_sched(pid)[0] - first_cpu) / 1e9
        # Gaps from the window's showing on: before it, the program has no window to answer for.
        gap = polls.finish(start + (shown or 0))
        return {"shown": shown, "drawn": drawn, "titled": titled, "settled": settled, "cpu": cpu,
                "longest_wall": watch.longest_run, "longest_cpu": watch.longest_cpu, "shot": shot,
                "stretches": watch.stretches, "poll_gap": gap}
    finally:
        if polls is not None and polls.process is not None and polls.process.poll() is None:
            polls.process.kill()
        stop(process)


def gap_text(gap):
    if gap is None:
        return "not measured (no perf)"
    return f"{gap[0] * 1000:.0f} ms (from {gap[1]:.3f} s after the window)"


def median_gap(results):
    gaps = [r["poll_gap"][0] for r in results if r["poll_gap"] is not None]
    return f"{statistics.median(gaps) * 1000:.0f} ms" if gaps else "not measured"


def measure_open_board(program, kind, count, runs):
    print(f"opening a board of {count} {kind} at launch in a {NOTES_WINDOW[0]} x {NOTES_WINDOW[1]} window; cores "
          f"usable: {len(os.sched_getaffinity(0))} of {os.cpu_count()}")
    with tempfile.TemporaryDirectory() as folder:
        name = f"{kind}-{count}"
        board = os.path.join(folder, name + ".mosaro")
        made = time.monotonic()
        (notes_board if kind == "notes" else images_board)(board, count)
        size_mb = os.path.getsize(board) / 1e6
        print(f"board: {size_mb:.1f} MB, made in {time.monotonic() - made:.1f} s")
        settings = window_settings(folder)
        results = []
        for run in range(runs):
            reference = follow_open(program, [], settings, None, None)
            cat = min(cat_seconds(board) for _ in range(2))
            opened = follow_open(program, [board], settings, name, reference["shot"])

            def since_window(figure):
                if figure is None or opened["shown"] is None:
                    return "never"
                return f"{(figure - opened['shown']) * 1000:.0f} ms"

            ref_paint = (reference["drawn"] - reference["shown"]) * 1000 if reference["drawn"] and reference[
                "shown"] else float("nan")
            print(f"run {run + 1} (load average {os.getloadavg()[0]:.1f}): window shown {opened['shown']:.3f} s after "
                  f"launch; from the window on: board first drawn {since_window(opened['drawn'])}, title "
                  f"{since_window(opened['titled'])}, settled {since_window(opened['settled'])}; main thread "
                  f"{opened['cpu'] * 1000:.0f} ms of processor time, longest stretch "
                  f"{opened['longest_wall'] * 1000:.0f} ms wall ({opened['longest_cpu'] * 1000:.0f} ms processor); "
                  f"longest gap between the event loop's polls {gap_text(opened['poll_gap'])}")
            for begun, wall, cpu in opened["stretches"]:
                print(f"  stretch from {begun:.3f} s: {wall * 1000:.0f} ms wall, {cpu * 1000:.0f} ms of processor time")
            print(f"  reference: cat of the board {cat * 1000:.0f} ms; no board: window to first frame "
                  f"{ref_paint:.0f} ms, main thread {reference['cpu'] * 1000:.0f} ms, longest stretch "
                  f"{reference['longest_wall'] * 1000:.0f} ms wall, longest poll gap {gap_text(reference['poll_gap'])}")
            results.append(opened)
        if runs > 1:
            def median(key):
                values = [r[key] - r["shown"] for r in results if r[key] is not None and r["shown"] is not None]
                return statistics.median(values) * 1000 if values else float("nan")
            print(f"medians: first drawn {median('drawn'):.0f} ms, title {median('titled'):.0f} ms after the "
                  f"window; longest stretch {statistics.median(r['longest_wall'] for r in results) * 1000:.0f} ms; "
                  f"longest poll gap {median_gap(results)}; "
                  f"main thread {statistics.median(r['cpu'] for r in results) * 1000:.0f} ms")
    print("goals: first frame within 1 s of the window, no stretch over 50 ms (100 ms on a loaded machine)")


def runs_and_count(rest, default):
    runs = 1
    if "--runs" in rest:
        at = rest.index("--runs")
        runs = int(rest[at + 1])
        del rest[at:at + 2]
    numbers = [a for a in rest if a.isdigit()]
    return runs, int(numbers[0]) if numbers else default


def usable_cores():
    return len(os.sched_getaffinity(0))


def djpeg_eighth_seconds(paths):
    # The reference for drawing every picture: the same files decoded at an eighth of their size,
    # as many at once as this process may use cores.
    start = time.monotonic()
    subprocess.run(["xargs", "-0", "-P", str(usable_cores()), "-n", "1", "djpeg", "-scale", "1/8",
                    "-outfile", "/dev/null"], input="\0".join(paths).encode(), check=True)
    return time.monotonic() - start


def board_window(pid, title=None):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    for window in found:
        name = subprocess.run(["xdotool", "getwindowname", window], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout
        if title is None or title in name:
            return window
    return None


def window_middle(window):
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                           stdout=subprocess.PIPE, text=True, check=True).stdout
    geometry = dict(line.split("=", 1) for line in shell.split())
    return int(geometry["WIDTH"]) // 2, int(geometry["HEIGHT"]) // 2


class Launched:
    """The program started with arguments and settings of its own for the run, once its window
    with the title shows and it has gone quiet."""

    def __init__(self, program, arguments, title):
        self.settings = tempfile.TemporaryDirectory()
        env = dict(os.environ, XDG_CONFIG_HOME=self.settings.name)
        self.process = subprocess.Popen([program] + arguments, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=env)
        self.pid = self.process.pid
        start = time.monotonic()
        self.window = None
        while not os.path.exists(f"/proc/{self.pid}/task/{self.pid}/schedstat"):
            time.sleep(0.001)
        watch = MainThreadWatch(self.pid, start)
        while time.monotonic() - start < 120:
            now = time.monotonic()
            watch.sample(now)
            if self.window is None and int(now * 50) % 2 == 0:
                self.window = board_window(self.pid, title)
            if self.window is not None and watch.quiet_for(now, 1.5):
                break
            time.sleep(0.001)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.settings.cleanup()


def watch_until_quiet(pid, start, action, limit=120):
    # Runs the action (a process that sends the input) while sampling, until every thread has
    # been quiet for a second and a half; the figures count from `start`.
    watch = MainThreadWatch(pid, start)
    sender = action()
    while time.monotonic() - start < limit:
        now = time.monotonic()
        watch.sample(now)
        if sender.poll() is not None and watch.quiet_for(now, 1.5):
            break
        time.sleep(0.001)
    return watch, watch.main_thread_cpu(), max(0.0, watch.last_busy - start)


def print_run(name, cpu, watch, settled, reference):
    print(f"{name}: main-thread processor time {cpu * 1000:.0f} ms, longest stretch "
          f"{watch.longest_run * 1000:.0f} ms wall / {watch.longest_cpu * 1000:.0f} ms processor; "
          f"every picture drawn after {settled:.3f} s ({settled / reference:.2f}x djpeg -scale 1/8), "
          f"load average {os.getloadavg()[0]:.1f}")
    for begun, wall, used in watch.stretches:
        print(f"  stretch from {begun:.3f} s: {wall * 1000:.0f} ms wall, {used * 1000:.0f} ms of processor time")


def print_medians(runs):
    if len(runs) < 2:
        return
    cpu, longest, settled, reference = (statistics.median(r[i] for r in runs) for i in range(4))
    print(f"median of {len(runs)}: main-thread processor time {cpu * 1000:.0f} ms, longest stretch "
          f"{longest * 1000:.0f} ms wall, every picture drawn after {settled:.3f} s "
          f"(djpeg -scale 1/8 {reference:.3f} s)")


def measure_zoom_out(program, folder, runs):
    photo_size = (1633, 1225)
    paths = photo_fixtures.photos(folder, 500, photo_size)
    board = photo_fixtures.grid_board(os.path.join(folder, "zoom-out-500.mosaro"), paths, photo_size,
                                      columns=25, zoom=0.05)
    print(f"zoom out from 5 % to 1 % over 500 photos of 1633 x 1225, cores usable: {usable_cores()} "
          f"of {os.cpu_count()}")
    results = []
    for run in range(runs):
        launched = Launched(program, [board], "zoom-out-500")
        try:
            if launched.window is None:
                print("the board's window never showed")
                return
            x, y = window_middle(launched.window)
            subprocess.run(["xdotool", "mousemove", "--window", launched.window, str(x), str(y)], check=True)
            time.sleep(0.2)
            start = time.monotonic()
            watch, cpu, settled = watch_until_quiet(launched.pid, start, lambda: subprocess.Popen(
                ["xdotool", "click", "--repeat", "9", "--delay", "40", "5"]))
        finally:
            launched.close()
        reference = djpeg_eighth_seconds(paths)
        print_run(f"run {run + 1}", cpu, watch, settled, reference)
        results.append((cpu, watch.longest_run, settled, reference))
    print_medians(results)


def measure_paste(program, folder, runs):
    paths = photo_fixtures.photos(folder, 10, (6000, 4000))
    print(f"paste of 10 JPEGs of 6000 x 4000 as files, cores usable: {usable_cores()} of {os.cpu_count()}")
    results = []
    uris = "".join(f"file://{p}\r\n" for p in paths)
    for run in range(runs):
        launched = Launched(program, [], None)
        clipboard = None
        try:
            if launched.window is None:
                print("the board's window never showed")
                return
            clipboard = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "text/uri-list"],
                                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            clipboard.stdin.write(uris.encode())
            clipboard.stdin.close()
            subprocess.run(["xdotool", "windowfocus", "--sync", launched.window], stderr=subprocess.DEVNULL)
            time.sleep(0.3)
            start = time.monotonic()
            watch, cpu, settled = watch_until_quiet(launched.pid, start, lambda: subprocess.Popen(
                ["xdotool", "key", "--window", launched.window, "ctrl+v"]))
        finally:
            launched.close()
            if clipboard is not None:
                clipboard.terminate()
                clipboard.wait()
        reference = djpeg_eighth_seconds(paths)
        print_run(f"run {run + 1}", cpu, watch, settled, reference)
        results.append((cpu, watch.longest_run, settled, reference))
    print_medians(results)


def main():
    if len(sys.argv) >= 3 and sys.argv[2] == "--undo-notes":
        runs, count = runs_and_count(sys.argv[3:], 20000)
        measure_undo_notes(sys.argv[1], count, runs)
        return
    if len(sys.argv) >= 3 and sys.argv[2] in ("--open-notes", "--open-images"):
        kind = "notes" if sys.argv[2] == "--open-notes" else "images"
        runs, count = runs_and_count(sys.argv[3:], 50000 if kind == "notes" else 100000)
        measure_open_board(sys.argv[1], kind, count, runs)
        return
    if len(sys.argv) >= 3 and sys.argv[2] == "--notes-frame":
        runs, count = runs_and_count(sys.argv[3:], 20000)
        measure_notes_frame(sys.argv[1], count, "--select-all" in sys.argv[3:], runs)
        return
    if len(sys.argv) >= 3 and sys.argv[2] in ("--zoom-out", "--paste"):
        rest = sys.argv[3:]
        runs = 1
        if "--runs" in rest:
            runs = int(rest[rest.index("--runs") + 1])
            del rest[rest.index("--runs"):rest.index("--runs") + 2]
        folder = rest[0] if rest else "/tmp/mosaro-measure-photos"
        (measure_zoom_out if sys.argv[2] == "--zoom-out" else measure_paste)(sys.argv[1], folder, runs)
        return
    program, board = sys.argv[1], sys.argv[2]
    save = "--save" in sys.argv[3:]
    title = os.path.basename(board).rsplit(".", 1)[0]
    reference = min(cat_seconds(board) for _ in range(3))
    size_mb = os.path.getsize(board) / 1e6

    start = time.monotonic()
    process = subprocess.Popen([program, board], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pid = process.pid
    titled_at = None
    peak_at_title = 0
    last_title_check = 0.0
    try:
        while not os.path.exists(f"/proc/{pid}/task/{pid}/schedstat"):
            time.sleep(0.001)
        watch = MainThreadWatch(pid, start)
        while True:
            now = time.monotonic()
            watch.sample(now)
            if titled_at is None and now - last_title_check > 0.02:
                last_title_check = now
                if title_shown(pid, title):
                    titled_at = now - start
                    peak_at_title = peak_rss_mb(pid)
            if titled_at is not None and watch.quiet_for(now, 1.5):
                break
            if now - start > 120:
                print("gave up after 120 s")
                break
            time.sleep(0.001)
        settled = watch.last_busy - start
        peak = peak_rss_mb(pid)

        print(f"board: {size_mb:.0f} MB, cores: {os.cpu_count()}, load average: {os.getloadavg()[0]:.1f}")
        print(f"reference: cat of the board {reference:.3f} s ({size_mb / reference:.0f} MB/s)")
        print(f"launch to title: {titled_at:.3f} s ({titled_at / reference:.1f}x cat)" if titled_at
              else "title never shown")
        print(f"launch to settled: {settled:.3f} s")
        watch.report()
        print(f"peak resident memory: {peak:.0f} MB ({peak_at_title:.0f} MB when the title showed)")
        if save and titled_at is not None:
            measure_save(pid, board, size_mb)
    finally:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()


if __name__ == "__main__":
    main()
