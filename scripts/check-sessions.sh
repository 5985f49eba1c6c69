#!/usr/bin/env bash
# Runs the scripted sessions of scripts/sessions/ against a built Mosaro: each on an X display of
# its own (Xvfb with openbox), driven with xdotool as a person would, by default under glibc's
# heap checks, which catch a block freed under Qt's own code where the sanitizers see nothing.
#
#   bash scripts/check-sessions.sh [--build DIR] [--plain] [--slowness N] [SESSION...]
#
# --build picks the build folder (build/ by default), --plain runs without the heap checks,
# --slowness multiplies every wait (for sanitizer builds), SESSION names some sessions
# (nested-alerts, quit-while-closing, save-export-open, focus-grid-gif, pinned-windows,
# pinned-board-alerts, other-pinned-window-alert, clickthrough-grown-window,
# questions-over-pinned-window, one-question-per-window); all run by default.
# Screenshots and logs stay in the folder printed at the start. Exits 1 when a session failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root=$PWD

build=build
heapChecks=1
slowness=1
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --plain) heapChecks=0; shift ;;
    --slowness) slowness=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [ ${#names[@]} -eq 0 ]; then
  for file in scripts/sessions/*.sh; do
    name=$(basename "$file" .sh)
    [ "$name" = lib ] || names+=("$name")
  done
fi

for tool in Xvfb openbox xdotool xprop xwininfo import python3; do
  command -v "$tool" >/dev/null || { echo "check-sessions: $tool is missing (bash scripts/setup-debian.sh installs it)"; exit 2; }
done
case "$build" in /*) ;; *) build="$root/$build" ;; esac
[ -x "$build/mosaro" ] || { echo "check-sessions: no $build/mosaro; build it first"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mosaro-sessions.XXXXXX")
echo "check-sessions: $build/mosaro, heap checks $([ $heapChecks = 1 ] && echo on || echo off), output in $work"
python3 scripts/sessions/make-fixtures.py "$work/fixtures" --large

failed=()
for name in "${names[@]}"; do
  file="scripts/sessions/$name.sh"
  [ -f "$file" ] || { echo "check-sessions: no session $name"; failed+=("$name"); continue; }
  echo "  session $name"
  if (
    export MOSARO="$build/mosaro" FIXTURES="$work/fixtures" SESSION_DIR="$work/$name" SLOWNESS="$slowness"
    mkdir -p "$SESSION_DIR/bin"
    # An empty PATH for the program: a desktop without a mail program or browser to launch.
    # A heap check that fails aborts the program, which the session reports.
    SESSION_WRAPPER=(/usr/bin/env PATH="$SESSION_DIR/bin")
    if [ $heapChecks = 1 ]; then
      SESSION_WRAPPER+=(LD_PRELOAD=libc_malloc_debug.so.0 MALLOC_CHECK_=3 MALLOC_PERTURB_=165)
    fi
    # shellcheck source=scripts/sessions/lib.sh
    source scripts/sessions/lib.sh
    # shellcheck disable=SC1090 # one of the sessions
    source "$file"
    trap stop_all EXIT
    start_display
    "session_${name//-/_}"
  ); then
    echo "  PASS  $name"
  else
    echo "  FAIL  $name"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "check-sessions: ${#failed[@]} of ${#names[@]} failed: ${failed[*]} (logs and screenshots in $work)"
  exit 1
fi
echo "check-sessions: all ${#names[@]} sessions passed"
