# shellcheck shell=bash
# Two board windows side by side, nothing pinned, the first edited. While the first asks "Save
# changes to this board?" (for its close button, for Quit, for Ctrl+O of a board), Ctrl+Q in the
# second asks nothing more: the one question comes forward, answers Escape, Tab and Return, and the
# quit waits for its answer (Cancel stops it; Don't Save lets it go on to the second window, which
# asks in turn). While the first shows its update alert, the quit's question over it takes the keys.

# Whether the window's title names this board.
titled_as() {
  case "$(xdotool getwindowname "$1" 2>/dev/null)" in "$2" | "$2 — Mosaro") return 0 ;; esac
  return 1
}

# Ctrl+Q in the second window while the first one's question is up: no second question comes, and
# the one that is up is brought forward with the keys.
quit_while_asked() {
  local window=$1 question=$2 name=$3
  activate "$window"
  xdotool key ctrl+q
  pause 1.5
  [ "$(dialogs | wc -l)" -eq 1 ] || fail "$(dialogs | wc -l) windows over the boards after Ctrl+Q ($name)"
  dialogs | grep -qx "$question" || fail "the question went and another came ($name)"
  wait_for "the question brought forward ($name)" 10 test "$(xdotool getactivewindow)" = "$question"
  shot "$name"
}

session_one_question_per_window() {
  local first second question update board="$SESSION_DIR/home/saved.mosaro"
  start_app
  first=$(boards | head -1)
  place "$first" 20 60
  activate "$first"
  open_board "$first"
  second=$new_board
  place "$second" 980 60

  note "a board saved from the second window, to be opened later"
  through_panel "$second" ctrl+s "$board"
  wait_for "the saved board" 20 test -s "$board"
  add_note "$first" 450 330 reference

  note "the close button of the first window, then Ctrl+Q in the second"
  activate "$first"
  xdotool key alt+F4
  wait_for "the question on closing" 20 has_dialogs 1
  question=$(dialogs | head -1)
  [ "$(transient_for "$question")" = "$first" ] || fail "the question is not held for the first window"
  quit_while_asked "$second" "$question" close-then-quit
  answer "$question" Escape
  wait_for "the question answered with Escape" 10 gone "$question"
  pause 1
  has_no_dialogs || fail "another question after Cancel: the quit did not wait for it"
  has_boards 2 || fail "a window closed after Cancel"

  note "Ctrl+Q in the first window, then Ctrl+Q in the second"
  activate "$first"
  xdotool key ctrl+q
  wait_for "the question on quitting" 20 has_dialogs 1
  question=$(dialogs | head -1)
  quit_while_asked "$second" "$question" quit-then-quit
  answer "$question" Escape
  wait_for "the question answered" 10 gone "$question"
  pause 1
  has_no_dialogs || fail "another question after Cancel"
  has_boards 2 || fail "a window closed after Cancel"

  note "the update alert in the first window, then Ctrl+Q in the second: the question over it takes the keys"
  choose "$first" 0 Down Return
  wait_for "the update alert" 20 has_dialogs 1
  update=$(dialogs | head -1)
  activate "$second"
  xdotool key ctrl+q
  wait_for "the question over the update alert" 20 has_dialogs 2
  question=$(dialogs | grep -v "$update" | head -1)
  pause 0.5
  shot question-over-alert
  xdotool key Escape
  wait_for "the question over the alert answered with Escape" 10 gone "$question"
  answer "$update" Return
  wait_for "the update alert answered with Return" 10 gone "$update"
  has_boards 2 || fail "a window closed after Cancel"

  note "the second window edited; Ctrl+O of a board in the first, then Ctrl+Q in the second"
  add_note "$second" 450 330 second
  through_panel "$first" ctrl+o "$board"
  wait_for "the question on opening" 20 has_dialogs 1
  question=$(dialogs | head -1)
  quit_while_asked "$second" "$question" open-then-quit
  note "Don't Save, reached with Tab: the board opens and the quit goes on to the second window"
  activate "$question"
  xdotool key Tab Return
  wait_for "the question answered" 10 gone "$question"
  wait_for "the board opened in the first window" 20 titled_as "$first" saved
  wait_for "the quit's question on the second window" 20 has_dialogs 1
  question=$(dialogs | head -1)
  [ "$(transient_for "$question")" = "$second" ] || fail "the quit asks another window than the second"
  answer "$question" Escape
  wait_for "the question answered" 10 gone "$question"
  pause 1
  alive || fail "the program quit although the second window's question was cancelled"

  note "Quit once more: Save (Return) the second window's board into its file"
  quit_app "$second" Return
  grep -q '"second"' "$board" || fail "the note is not in the saved board"
}
