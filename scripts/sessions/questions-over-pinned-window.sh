# shellcheck shell=bash
# A large board window, edited, and a small one over its centre, pinned on top (Ctrl+T). Every
# window that the large one opens comes up above the pinned one, held for the large one, and
# answers its keys: "Save changes to this board?" for Ctrl+Q, its close button and Ctrl+O of a
# board; the replace question of Save As; the update and feedback alerts; Settings, Keyboard
# Shortcuts and About.

# Checks that a window the board window opened is above the board window and above the pinned
# one, and kept on top itself.
over_pinned() {
  local shown=$1 window=$2 pinned=$3 name=$4
  wait_for "$name above its board window" 10 above "$shown" "$window"
  wait_for "$name above the pinned window" 10 above "$shown" "$pinned"
  floats "$shown" || fail "$name is not kept on top"
  shot "$name"
}

# The question or alert that the keys brought up in the board window: above the pinned window,
# then answered with a key; nothing else is left.
answered_over_pinned() {
  local window=$1 pinned=$2 name=$3 key=$4 shown
  wait_for "$name" 20 has_dialogs 1
  shown=$(dialogs | head -1)
  [ "$(transient_for "$shown")" = "$window" ] || fail "$name is held for $(transient_for "$shown"), not for its board window $window"
  over_pinned "$shown" "$window" "$pinned" "$name"
  answer "$shown" "$key"
  wait_for "$name answered with $key" 10 gone "$shown"
  pause 0.5
  has_no_dialogs || fail "a window is left over after $name"
}

# A window with this title, opened from the board window: above the pinned one.
titled_over_pinned() {
  local title=$1 window=$2 pinned=$3 shown
  wait_for "the $title window" 20 has_titled "$title"
  shown=$(titled "$title")
  over_pinned "$shown" "$window" "$pinned" "$title"
}

session_questions_over_pinned_window() {
  local large small board="$SESSION_DIR/home/board.mosaro"
  start_app
  large=$(boards | head -1)
  place "$large" 20 40
  xdotool windowsize --sync "$large" 1500 900 2>/dev/null || xdotool windowsize "$large" 1500 900
  activate "$large"
  open_board "$large"
  small=$new_board
  xdotool windowsize --sync "$small" 500 350 2>/dev/null || xdotool windowsize "$small" 500 350
  place "$small" 520 315
  note "a board saved from the small window, then the small window pinned"
  through_panel "$small" ctrl+s "$board"
  wait_for "the saved board" 20 test -s "$board"
  activate "$small"
  xdotool key ctrl+t
  wait_for "the small window on top" 10 floats "$small"

  note "a note on the large window"
  add_note "$large" 200 200 reference 120 600
  above "$small" "$large" || fail "the pinned window does not cover the large one"

  note "Ctrl+Q in the large window"
  activate "$large"
  xdotool key ctrl+q
  answered_over_pinned "$large" "$small" "the question on quitting" Escape

  note "the large window's close button (Alt+F4)"
  activate "$large"
  xdotool key alt+F4
  answered_over_pinned "$large" "$small" "the question on closing" Escape

  note "Ctrl+O of a board in the large window"
  through_panel "$large" ctrl+o "$board" "$small"
  answered_over_pinned "$large" "$small" "the question on opening" Escape

  note "Save As onto a board that is there"
  through_panel "$large" ctrl+shift+s "${board%.mosaro}" "$small"
  answered_over_pinned "$large" "$small" "the replace question" Escape

  note "Mosaro > Check for Updates... (no network: it fails at once)"
  choose "$large" 0 Down Return
  answered_over_pinned "$large" "$small" "the update alert" Return

  note "Help > Send Feedback... (no mail program)"
  choose "$large" -1 Return
  answered_over_pinned "$large" "$small" "the feedback alert" Return

  note "Settings, Keyboard Shortcuts from its button, About"
  activate "$large"
  xdotool key ctrl+comma
  titled_over_pinned Settings "$large" "$small"
  activate "$(titled Settings)"
  for _ in 1 2 3 4 5 6; do xdotool key Tab; pause 0.1; done
  xdotool key space
  titled_over_pinned "Keyboard Shortcuts" "$large" "$small"
  choose "$large" 0 Return
  titled_over_pinned "About Mosaro" "$large" "$small"
  activate "$(titled "About Mosaro")"
  xdotool key Escape
  wait_for "About closed by Escape" 10 not has_titled "About Mosaro"

  note "the pin off: Settings is no longer kept on top"
  activate "$small"
  xdotool key ctrl+t
  wait_for "the small window no longer on top" 10 not floats "$small"
  floats "$(titled Settings)" && fail "Settings still floats with no window pinned"
  floats "$(titled "Keyboard Shortcuts")" && fail "Keyboard Shortcuts still floats with no window pinned"

  for title in "Keyboard Shortcuts" Settings; do
    activate "$(titled "$title")"
    xdotool key alt+F4
    wait_for "$title closed" 10 not has_titled "$title"
  done

  # Don't Save (Tab, Space) at the question on quitting.
  quit_app "$large" Tab space
}
