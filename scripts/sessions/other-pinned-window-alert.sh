# shellcheck shell=bash
# Two board windows, the second pinned on top (Ctrl+T) and covering the first. Ctrl+O in the
# first, of a broken board: its file panel and then its alert, which stop both windows, come up
# above the pinned window, the alert held for the first window; once it is answered the pinned
# window takes the keys again.
session_other_pinned_window_alert() {
  local broken="$SESSION_DIR/home/broken.mosaro" first second
  mkdir -p "$SESSION_DIR/home"
  printf '{"format":"mosaro", broken' >"$broken"
  start_app
  first=$(boards | head -1)
  place "$first" 100 60
  activate "$first"
  open_board "$first"
  second=$new_board
  place "$second" 100 60
  activate "$second"
  xdotool key ctrl+t
  wait_for "the second window on top" 10 floats "$second"

  note "Ctrl+O of a broken board in the first window, under the pinned one"
  activate "$first"
  above "$second" "$first" || fail "the pinned window does not cover the first"
  through_panel "$first" ctrl+o "$broken" "$second"
  alert_over "$first" "$second" open-under-other-pinned
  quit_app "$first"
}
