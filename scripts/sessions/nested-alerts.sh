# shellcheck shell=bash
# Two windows, an alert in each, the second opened inside the first one's: Help ▸ Send Feedback…
# on the first window (no mail program: an alert tells the address), then Mosaro ▸ Check for
# Updates… on the second (no network: it fails at once), OK on the first alert, Close on the
# second. The menus go on working afterwards.
session_nested_alerts() {
  start_app
  local first second feedback update
  first=$(boards | head -1)
  place "$first" 20 500
  activate "$first"
  open_board "$first"
  second=$new_board
  place "$second" 980 60

  note "Help > Send Feedback... on the first window"
  choose "$first" -1 Return
  wait_for "the feedback alert" 20 has_dialogs 1
  feedback=$(dialogs | head -1)
  note "Mosaro > Check for Updates... on the second window"
  choose "$second" 0 Down Return
  wait_for "the update alert" 40 has_dialogs 2
  update=$(dialogs | grep -v "$feedback" | head -1)
  shot nested-alerts-up
  pause 0.5
  click_last_button "$feedback"
  pause 0.5
  click_last_button "$update"
  wait_for "both alerts gone" 10 has_no_dialogs
  pause 2

  note "the menus still work"
  choose "$first" -1 Return
  wait_for "the feedback alert again" 20 has_dialogs 1
  answer "$(dialogs | head -1)" Return
  wait_for "the alert gone" 10 has_no_dialogs
  choose "$second" 1 Up Return
  wait_for "a third window from File > New Window" 20 has_boards 3
  shot nested-alerts
  quit_app "$first"
}
