# shellcheck shell=bash
# Quit chosen in one window asks about the other, edited one; while the question is up the person
# closes the window they chose Quit in, then cancels. Later Quit saves the board into a new file.
session_quit_while_closing() {
  start_app
  local first second
  first=$(boards | head -1)
  place "$first" 20 500
  note "a note on the first window"
  add_note "$first" 450 330 reference 200 160
  open_board "$first"
  second=$new_board
  place "$second" 980 60

  note "Mosaro > Quit Mosaro on the second window"
  choose "$second" 0 Up Return
  wait_for "the question about the edited board" 20 has_dialogs 1
  shot quit-question
  note "the second window closed while the question is up"
  activate "$second"
  xdotool key alt+F4
  pause 1.5
  has_boards 2 && fail "the second window did not close"
  answer "$(dialogs | head -1)" Escape
  wait_for "the question gone" 10 has_no_dialogs
  pause 2
  alive || fail "the program ended"

  note "Quit again: Save, into a new file"
  activate "$first"
  xdotool key ctrl+q
  wait_for "the question" 20 has_dialogs 1
  answer "$(dialogs | head -1)" Return
  pause 1
  wait_for "the save panel" 20 has_dialogs 1
  type_path "$(dialogs | head -1)" "$SESSION_DIR/home/notes.mosaro"
  local i=0
  while alive && [ $i -lt $((100 * SLOWNESS)) ]; do sleep 0.1; i=$((i + 1)); done
  alive && fail "the program did not quit after saving"
  wait "$session_app_pid" || fail "the program ended with status $?"
  session_app_pid=""
  grep -q '"reference"' "$SESSION_DIR/home/notes.mosaro" || fail "the note is not in the saved board"
}
