#!/usr/bin/env bash
# Builds every libFuzzer target with clang (address and undefined-behaviour sanitisers on the
# targets, Qt's assertions kept) and runs each for the given number of seconds (default 20) from
# its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
targets=()
for f in fuzz/*.cpp; do
  [ -e "$f" ] || continue
  targets+=("fuzz_$(basename "${f%.cpp}")")
done
[ ${#targets[@]} -gt 0 ] || exit 0
jobs=$(nproc 2>/dev/null || echo 2)
# Leaks of third-party libraries the targets reach are listed there; the program's own are not.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/leak-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Qt's own assertions stay on (an index past the end of a QByteArray stops the fuzzer there).
CC=clang CXX=clang++ CFLAGS="-fsanitize=fuzzer-no-link,address" CXXFLAGS="-fsanitize=fuzzer-no-link,address,undefined -DQT_FORCE_ASSERTS" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOSARO_BUILD_FUZZ=ON -DMOSARO_BUILD_TESTS=OFF -DMOSARO_BUILD_BENCH=OFF -DMOSARO_BUILD_APP=OFF >/dev/null
for t in "${targets[@]}"; do
  cmake --build build-fuzz --parallel "$jobs" --target "$t"
done
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/$name
  echo "fuzzing $t for ${seconds}s"
  if [ -d "$seeds" ]; then
    ./build-fuzz/fuzz/"$t" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=4096 "$corpus" "$seeds" 2>&1 | tail -n 3
  else
    ./build-fuzz/fuzz/"$t" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=4096 "$corpus" 2>&1 | tail -n 3
  fi
  rm -rf "$corpus"
done
