#!/usr/bin/env bash
# Configures and builds Mosaro into build/ (kept between runs; CI starts from a clean clone), with
# JOBS compiler jobs at once (the number of cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build --parallel "$jobs"
