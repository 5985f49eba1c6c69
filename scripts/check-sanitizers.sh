#!/usr/bin/env bash
# The developers' sanitizer run, to take before landing threaded or window work (not part of CI:
# it takes the better part of an hour). It builds Mosaro with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and with ThreadSanitizer in build-tsan/, and runs in
# each CTest and both check modes, headless and on Xvfb. Then it runs the scripted sessions
# (scripts/check-sessions.sh: two windows, alerts over alerts, save, export, Focus, the grid, a
# GIF) on the normal build under glibc's heap checks, which catch a block freed under Qt's own
# code: the sanitizers do not see inside Qt. The sessions use build/ as it is when it has been
# configured (brought up to date, not configured again), and configure and build it otherwise.
# What lies inside Qt and the system libraries is suppressed (scripts/sanitizers/); the one test
# that forks a threaded process is left out under ThreadSanitizer, which cannot follow such a fork.
#
#   [JOBS=N] bash scripts/check-sanitizers.sh [asan] [tsan] [sessions]     (all three by default)
#
# JOBS is how many compiler jobs and tests run at once (the number of cores by default). Installs
# what is missing first (as scripts/test.sh does). Exits 1 when any step failed; the summary at
# the end names each step and where its log is.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root=$PWD

steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(asan tsan sessions)
for step in "${steps[@]}"; do
  case "$step" in asan|tsan|sessions) ;; *) echo "check-sanitizers: unknown step $step"; exit 2 ;; esac
done

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
case "$jobs" in ''|*[!0-9]*|0) echo "check-sanitizers: JOBS must be a positive number, not '$jobs'"; exit 2 ;; esac

bash scripts/setup-debian.sh openbox x11-utils || exit 2
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
logs="$root/build-sanitizer-logs"
mkdir -p "$logs"
supp="$root/scripts/sanitizers"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
# Qt and the codecs are not built with ThreadSanitizer: what they read and write is never seen,
# and Qt hands memory between its threads (the pool's tasks, posted events, its own painting
# threads) under locks ThreadSanitizer cannot see. ignore_noninstrumented_modules also leaves
# out the library calls made from inside them (allocations, copies, frees), on our buffers too:
# a picture or byte array of ours that Qt or a codec copies or frees is not checked there. Every
# access made by our own code still is; our calls handed between threads through Qt's event
# queue carry a release and an acquire of their own (src/platform/HandOver.h), so nothing of
# ours is suppressed.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0"

summary=()
failures=0
record() { # record NAME STATUS LOG
  if [ "$2" -eq 0 ]; then summary+=("PASS  $1"); else summary+=("FAIL  $1 (see $3)"); failures=$((failures + 1)); fi
}

# build FOLDER FLAGS: a RelWithDebInfo build of the program and the tests with the given flags.
build() {
  local folder=$1 flags=$2
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSARO_BUILD_BENCH=OFF \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" \
    "-DCMAKE_SHARED_LINKER_FLAGS=$flags" "${launcher[@]}" >/dev/null &&
    cmake --build "$folder" --parallel "$jobs"
}

# check NAME FOLDER FLAGS [CTEST ARGS...]: builds, runs CTest, then both check modes on Xvfb
# (CTest runs them headless).
check() {
  local name=$1 folder=$2 flags=$3
  shift 3
  local log="$logs/$name-build.log"
  echo "== $name: building in $folder"
  if ! build "$folder" "$flags" >"$log" 2>&1; then
    record "$name build" 1 "$log"
    return
  fi
  record "$name build" 0 "$log"
  log="$logs/$name-ctest.log"
  echo "== $name: CTest"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$folder" --output-on-failure --parallel "$jobs" \
    --timeout 3600 "$@" >"$log" 2>&1
  local status=$?
  record "$name CTest ($(grep -E 'tests passed|tests failed' "$log" | tail -1))" $status "$log"
  for mode in selftest uitest; do
    log="$logs/$name-$mode-xvfb.log"
    echo "== $name: --$mode on Xvfb"
    XDG_CONFIG_HOME="$folder/xdg-config-$mode-sanitizer" QT_QPA_PLATFORM=xcb \
      xvfb-run -a -s "-screen 0 1920x1200x24" "$folder/mosaro" "--$mode" >"$log" 2>&1
    status=$?
    record "$name --$mode on Xvfb ($(grep -cE '^PASS' "$log") PASS, $(grep -cE '^FAIL' "$log") FAIL)" $status "$log"
  done
}

for step in "${steps[@]}"; do
  case "$step" in
    asan)
      check asan build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
      ;;
    tsan)
      # Killing a forked child mid-save needs fork() in a process with threads running.
      check tsan build-tsan "-fsanitize=thread -fno-omit-frame-pointer" -E '^SaveInterruption\.'
      ;;
    sessions)
      log="$logs/sessions.log"
      echo "== sessions: the normal build under glibc's heap checks"
      # An existing normal build is only brought up to date: configuring it again (with other
      # options than it was made with) could cost a whole rebuild.
      if [ -f build/CMakeCache.txt ]; then
        sessionsBuild=(cmake --build build --parallel "$jobs")
      else
        sessionsBuild=(env JOBS="$jobs" bash scripts/build.sh "${launcher[@]}")
      fi
      if "${sessionsBuild[@]}" >"$logs/sessions-build.log" 2>&1; then
        bash scripts/check-sessions.sh --build build 2>&1 | tee "$log"
        record "sessions under glibc's heap checks" "${PIPESTATUS[0]}" "$log"
      else
        record "sessions build" 1 "$logs/sessions-build.log"
      fi
      ;;
  esac
done

echo
echo "check-sanitizers: summary"
for line in "${summary[@]}"; do echo "  $line"; done
[ $failures -eq 0 ]
