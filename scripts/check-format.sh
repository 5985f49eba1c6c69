#!/usr/bin/env bash
# Fails, naming each file, when a C++ source under src/, tests/, bench/ or fuzz/ differs from what
# clang-format makes of it with the repository's .clang-format.
set -uo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null; then
  echo "clang-format is not installed (scripts/setup-debian.sh installs it)" >&2
  exit 1
fi
bad=0
while IFS= read -r -d '' file; do
  if ! "$formatter" --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file (run: $formatter -i $file)"
    bad=$((bad + 1))
  fi
done < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z)
if [ "$bad" -gt 0 ]; then
  echo "$bad file(s) not formatted"
  exit 1
fi
echo "every source file is formatted"
