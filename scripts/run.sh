#!/usr/bin/env bash
# Installs what is missing, builds and starts Mosaro with any files given.
set -euo pipefail
# File arguments name files from the caller's folder; the build runs from the repository's.
args=()
for argument in "$@"; do
  if [[ -n "$argument" && "$argument" != -* && "$argument" != /* ]]; then
    argument="$PWD/$argument"
  fi
  args+=("$argument")
done
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
exec ./build/mosaro ${args[@]+"${args[@]}"}
