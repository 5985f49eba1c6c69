# shellcheck shell=bash
# Helpers of the scripted sessions: each session drives a real Mosaro on an X display of its own
# (Xvfb with the openbox window manager) with xdotool, as a person would, and fails when the
# program dies or a step it waits for never comes. Sourced by scripts/check-sessions.sh.
#
# Set by the caller: MOSARO (the program), SESSION_WRAPPER (an array, e.g. env LD_PRELOAD=…),
# SESSION_DIR (a fresh folder), FIXTURES (from make-fixtures.py), SLOWNESS (1, or more for slow
# builds; every wait is multiplied by it).

session_display_pid=""
session_wm_pid=""
session_app_pid=""

note() { echo "    $(date +%T) $*"; }
fail() {
  echo "    FAILED: $*"
  if [ -n "${DISPLAY:-}" ]; then import -window root "$SESSION_DIR/failure.png" 2>/dev/null; fi
  exit 1
}

start_display() {
  local fifo="$SESSION_DIR/display"
  mkfifo "$fifo"
  Xvfb -displayfd 9 -screen 0 1920x1200x24 -nolisten tcp 9>"$fifo" >"$SESSION_DIR/xvfb.log" 2>&1 &
  session_display_pid=$!
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
  openbox >"$SESSION_DIR/openbox.log" 2>&1 &
  session_wm_pid=$!
  sleep 1
}

stop_all() {
  for pid in "$session_app_pid" "$session_wm_pid" "$session_display_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null || true
}

start_app() {
  mkdir -p "$SESSION_DIR/home" "$SESSION_DIR/config"
  # Started in its home folder, where the file panels open.
  (cd "$SESSION_DIR/home" && HOME="$SESSION_DIR/home" XDG_CONFIG_HOME="$SESSION_DIR/config" \
    TMPDIR="$SESSION_DIR" QT_QPA_PLATFORM=xcb exec "${SESSION_WRAPPER[@]}" "$MOSARO" "$@") \
    >"$SESSION_DIR/mosaro.log" 2>&1 &
  session_app_pid=$!
  wait_for "a board window" 60 has_boards 1
}

alive() { kill -0 "$session_app_pid" 2>/dev/null; }

# The program's shown windows: board windows have no owner, dialogs (alerts, panels) have one.
shown() { xdotool search --onlyvisible --class '^mosaro$' 2>/dev/null; }
is_dialog() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id'; }
boards() { for w in $(shown); do is_dialog "$w" || echo "$w"; done; }
dialogs() { for w in $(shown); do is_dialog "$w" && echo "$w"; done; }
has_boards() { [ "$(boards | wc -l)" -ge "$1" ]; }
has_dialogs() { [ "$(dialogs | wc -l)" -ge "$1" ]; }
has_no_dialogs() { [ "$(dialogs | wc -l)" -eq 0 ]; }
width_of() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/{print $2}'; }
height_of() { xwininfo -id "$1" 2>/dev/null | awk '/Height:/{print $2}'; }

# The shown window of the program with this title (the window system may add the program's name).
titled() {
  local w
  for w in $(shown); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in "$1" | "$1 — Mosaro") echo "$w"; return ;; esac
  done
}
has_titled() { [ -n "$(titled "$1")" ]; }
not() { ! "$@"; }
# Whether the window system keeps the window above normal ones.
floats() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
# Whether the first window is stacked above the second (bottom to top in the root's list).
above() {
  local order first second
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  first=$(printf '0x%x' "$1")
  second=$(printf '0x%x' "$2")
  echo "$order" | awk -v a="$first" -v b="$second" \
    '{ for (i = 1; i <= NF; i++) { if ($i == a) ia = i; if ($i == b) ib = i } } END { exit !(ia && ib && ia > ib) }'
}
# The window a dialog is held for (WM_TRANSIENT_FOR), in decimal like xdotool.
transient_for() { printf '%d' "$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')"; }

# wait_for WHAT SECONDS COMMAND ARGS...: waits until the command succeeds; fails the session when
# the program dies or the time (times SLOWNESS) runs out.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  local tenths=$((seconds * SLOWNESS * 10)) i=0
  while [ $i -lt $tenths ]; do
    "$@" && return 0
    alive || fail "the program ended while waiting for $what: $(tail -c 300 "$SESSION_DIR/mosaro.log")"
    sleep 0.1
    i=$((i + 1))
  done
  fail "no $what after $((seconds * SLOWNESS)) s"
}

# open_board CURRENT: opens another board window with Ctrl+N in the active one, CURRENT; the new
# window's id goes into new_board.
open_board() {
  xdotool key ctrl+n
  wait_for "a second window" 20 has_boards 2
  new_board=$(boards | grep -v "$1" | head -1)
}

pause() { sleep "$(awk "BEGIN { print $1 * $SLOWNESS }")"; }

# Places a board window so its menu bar and buttons are in known places.
place() { xdotool windowmove --sync "$1" "$2" "$3" 2>/dev/null || xdotool windowmove "$1" "$2" "$3"; pause 0.5; }

activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"; pause 0.3; }

# Chooses from a board window's menu bar with the mouse and the keyboard, as a person does: a click
# on the first menu (the application menu, at the bar's left end), arrows across to the menu
# (negative counts go left: -1 is Help), which highlights its first item, then the given keys
# inside it (Down to the next enabled item, Up from the first to the last, Return…).
choose() {
  local window=$1 across=$2
  shift 2
  activate "$window"
  xdotool mousemove --window "$window" 15 10 click 1
  pause 0.6
  local key=Right count=$across
  if [ "$across" -lt 0 ]; then key=Left; count=$((-across)); fi
  # A menu opened by a click highlights nothing yet; one reached with the arrows its first item.
  [ "$count" -eq 0 ] && xdotool key Down
  for _ in $(seq "$count"); do xdotool key "$key"; pause 0.15; done
  for k in "$@"; do xdotool key "$k"; pause 0.15; done
}

# Types a note onto a board window: a double click at X Y of its canvas, the text, then a click
# at LEAVE_X LEAVE_Y (an empty place) that ends the editing.
add_note() {
  local window=$1 x=$2 y=$3 text=$4 leaveX=${5:-120} leaveY=${6:-160}
  activate "$window"
  xdotool mousemove --window "$window" "$x" "$y" click --repeat 2 --delay 90 1
  pause 0.6
  xdotool type --delay 30 "$text"
  xdotool mousemove --window "$window" "$leaveX" "$leaveY" click 1
  pause 0.5
}

# Presses a key in a dialog: Return answers with its default button, Escape with the one that
# dismisses it.
answer() {
  activate "$1"
  xdotool key "$2"
}

# Clicks a dialog's rightmost button (OK, Close or Cancel in an alert), as a person does.
click_last_button() {
  xdotool mousemove --window "$1" $(($(width_of "$1") - 40)) $(($(height_of "$1") - 20)) click 1
}

# Types a path into the focused name field of a file panel and accepts it.
type_path() {
  local panel=$1 path=$2
  activate "$panel"
  xdotool key ctrl+a
  xdotool type --delay 20 "$path"
  pause 0.3
  xdotool key Return
}

# Whether the window is no longer shown.
gone() { ! shown | grep -qx "$1"; }

# A folder where no file can be made: one without write permission, or, for root, whom that does
# not stop, a file standing where the folder should be.
unwritable_folder() {
  local folder="$SESSION_DIR/home/locked"
  mkdir -p "$folder"
  chmod 555 "$folder"
  if touch "$folder/probe" 2>/dev/null; then
    rm -f "$folder/probe"
    rmdir "$folder"
    echo "not a folder" >"$folder"
  fi
  echo "$folder"
}

# Presses keys in a board window that bring up a file panel, checks the panel is above that
# window and above the window kept on top (PINNED, the same one by default), types a path into it
# and waits until it is gone.
through_panel() {
  local window=$1 keys=$2 path=$3 pinned=${4:-$1} panel
  activate "$window"
  xdotool key "$keys"
  wait_for "the file panel" 20 has_dialogs 1
  panel=$(dialogs | head -1)
  wait_for "the file panel above the board window" 10 above "$panel" "$window"
  wait_for "the file panel above the pinned board window" 10 above "$panel" "$pinned"
  type_path "$panel" "$path"
  wait_for "the file panel gone" 20 gone "$panel"
}

# Checks the alert that stops every window, coming up for a board window's operation: it is held
# for that window, above it and above the window kept on top (the same window or another), and
# kept on top itself; a click on its last button (OK) answers it, as a person does, and the board
# window kept on top takes Ctrl+T again (the pin goes off and comes back on).
alert_over() {
  local window=$1 pinned=$2 name=$3 alert
  wait_for "the alert" 20 has_dialogs 1
  alert=$(dialogs | head -1)
  [ "$(transient_for "$alert")" = "$window" ] || fail "the alert is held for $(transient_for "$alert"), not for its board window $window"
  wait_for "the alert above its board window" 10 above "$alert" "$window"
  wait_for "the alert above the pinned board window" 10 above "$alert" "$pinned"
  floats "$alert" || fail "the alert is not kept on top"
  shot "$name"
  click_last_button "$alert"
  wait_for "the alert answered" 10 gone "$alert"
  has_no_dialogs || fail "a window is left over after the alert"
  activate "$pinned"
  xdotool key ctrl+t
  wait_for "the pin off after the alert" 10 not floats "$pinned"
  xdotool key ctrl+t
  wait_for "the pin back on" 10 floats "$pinned"
}

shot() { import -window root "$SESSION_DIR/$1.png" 2>/dev/null || true; }

# Ends the session: asks the program to quit (Ctrl+Q), answering the questions with `answers`
# (keys), and checks it ended with status 0.
quit_app() {
  local window=$1
  shift
  activate "$window"
  xdotool key ctrl+q
  for k in "$@"; do
    wait_for "a question on quitting" 20 has_dialogs 1
    answer "$(dialogs | head -1)" "$k"
    pause 0.5
  done
  local i=0
  while alive && [ $i -lt $((200 * SLOWNESS)) ]; do sleep 0.1; i=$((i + 1)); done
  alive && fail "the program did not quit"
  wait "$session_app_pid"
  local status=$?
  session_app_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status: $(tail -c 300 "$SESSION_DIR/mosaro.log")"
}
