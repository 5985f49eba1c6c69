# shellcheck shell=bash
# The board window pinned on top (Ctrl+T); the alerts that stop every window come up above it and
# held for it on each road that leads to them through a file panel or a question, and give the
# keys back once answered: Ctrl+O of a broken board on an unedited board; the same on an edited
# board after Don't Save at "Save changes to this board?"; Save As and Export Board into a folder
# where no file can be made.
session_pinned_board_alerts() {
  local broken="$SESSION_DIR/home/broken.mosaro" locked board question
  mkdir -p "$SESSION_DIR/home"
  printf '{"format":"mosaro", broken' >"$broken"
  locked=$(unwritable_folder)
  start_app
  board=$(boards | head -1)
  place "$board" 100 60
  activate "$board"
  xdotool key ctrl+t
  wait_for "the board window on top" 10 floats "$board"

  note "Ctrl+O of a broken board on an unedited board"
  through_panel "$board" ctrl+o "$broken"
  alert_over "$board" "$board" unedited-open

  note "a picture brought in with Ctrl+O"
  through_panel "$board" ctrl+o "$FIXTURES/warm.png"
  has_no_dialogs || fail "an alert after bringing in a picture"

  note "Ctrl+O of the broken board on the edited board, Don't Save"
  through_panel "$board" ctrl+o "$broken"
  wait_for "the question" 20 has_dialogs 1
  question=$(dialogs | head -1)
  wait_for "the question above the board window" 10 above "$question" "$board"
  shot edited-open-question
  # Tab from the default Save to Don't Save.
  activate "$question"
  xdotool key Tab space
  wait_for "the question answered" 10 gone "$question"
  alert_over "$board" "$board" edited-open-dont-save

  note "Save As into $locked"
  through_panel "$board" ctrl+shift+s "$locked/board.mosaro"
  alert_over "$board" "$board" save-as-failed

  note "Export Board into $locked"
  through_panel "$board" ctrl+shift+e "$locked/board.jpg"
  alert_over "$board" "$board" export-failed

  # Don't Save (Tab, Space) at the question on quitting.
  quit_app "$board" Tab space
}
