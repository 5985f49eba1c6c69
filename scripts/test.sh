#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests and both check modes
# through CTest (headless), the scripted sessions on X displays of their own (Xvfb with openbox,
# started and ended by each session), then a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 900
bash scripts/check-sessions.sh --build build
if [ -d fuzz ]; then
  bash scripts/fuzz.sh 20
fi
