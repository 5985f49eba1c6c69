# shellcheck shell=bash
# Focus mode over two pictures and an animated GIF: stepping, playback, the grid, a Save panel
# and an alert while in Focus, then back to the board; Quit saves into a new file.
session_focus_grid_gif() {
  start_app "$FIXTURES/warm.png" "$FIXTURES/cool.png" "$FIXTURES/blink.gif"
  local window width
  window=$(boards | head -1)
  place "$window" 300 100
  width=$(width_of "$window")

  note "Focus, stepping and playback"
  activate "$window"
  xdotool mousemove --window "$window" $((width - 28)) 37 click 1
  pause 1
  for k in Right Right Left Right; do xdotool key "$k"; pause 0.3; done
  choose "$window" 5 Return
  pause 1
  choose "$window" 5 Return
  pause 0.5
  shot focus

  note "Window > Grid, select all, step, close it"
  choose "$window" 6 Up Return
  pause 1
  xdotool key ctrl+a
  pause 0.3
  for k in Left Left Right; do xdotool key "$k"; pause 0.2; done
  shot focus-grid
  choose "$window" 6 Up Return
  pause 1

  note "a Save panel and an alert over Focus"
  xdotool key ctrl+s
  wait_for "the save panel" 20 has_dialogs 1
  answer "$(dialogs | head -1)" Escape
  wait_for "the panel gone" 10 has_no_dialogs
  choose "$window" -1 Return
  wait_for "the feedback alert" 20 has_dialogs 1
  answer "$(dialogs | head -1)" Return
  wait_for "the alert gone" 10 has_no_dialogs

  note "back to the board, undo, redo"
  xdotool mousemove --window "$window" $((width - 55)) 37 click 1
  pause 1
  xdotool key ctrl+z
  pause 0.3
  xdotool key ctrl+shift+z
  pause 0.5
  shot focus-back

  activate "$window"
  xdotool key ctrl+q
  wait_for "the question" 20 has_dialogs 1
  answer "$(dialogs | head -1)" Return
  pause 1
  wait_for "the save panel" 20 has_dialogs 1
  type_path "$(dialogs | head -1)" "$SESSION_DIR/home/focus.mosaro"
  local i=0
  while alive && [ $i -lt $((100 * SLOWNESS)) ]; do sleep 0.1; i=$((i + 1)); done
  alive && fail "the program did not quit after saving"
  wait "$session_app_pid" || fail "the program ended with status $?"
  session_app_pid=""
  grep -q 'blink.gif' "$SESSION_DIR/home/focus.mosaro" || fail "the GIF is not in the saved board"
}
