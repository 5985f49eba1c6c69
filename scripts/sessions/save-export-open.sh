# shellcheck shell=bash
# A board of about 36 MB: saved and exported from the menus (its save runs on other threads
# while the window goes on), its images exported into a folder, then opened from the menu in a
# second window (read on other threads), with an update alert from the first window over it.
session_save_export_open() {
  start_app "$FIXTURES/noise.png" "$FIXTURES/warm.png" "$FIXTURES/blink.gif"
  local first second
  first=$(boards | head -1)
  place "$first" 20 60
  pause 2

  note "File > Save As..."
  choose "$first" 1 Down Down Down Return
  wait_for "the save panel" 20 has_dialogs 1
  type_path "$(dialogs | head -1)" "$SESSION_DIR/home/large.mosaro"
  wait_for "the panel gone" 20 has_no_dialogs
  wait_for "the saved board" 60 test -s "$SESSION_DIR/home/large.mosaro"
  pause 3

  note "File > Export Board..."
  choose "$first" 1 Down Down Down Down Return
  wait_for "the export panel" 20 has_dialogs 1
  type_path "$(dialogs | head -1)" "$SESSION_DIR/home/board.jpg"
  wait_for "the exported board" 60 test -s "$SESSION_DIR/home/board.jpg"
  pause 1
  has_no_dialogs || fail "an alert after the export: $(tail -c 300 "$SESSION_DIR/mosaro.log")"

  note "File > Export Images..."
  mkdir -p "$SESSION_DIR/home/images"
  choose "$first" 1 Down Down Down Down Down Return
  wait_for "the folder panel" 20 has_dialogs 1
  type_path "$(dialogs | head -1)" "$SESSION_DIR/home/images"
  wait_for "the exported images" 60 test -s "$SESSION_DIR/home/images/blink.gif"
  pause 1

  note "New Window, File > Open... the large board"
  activate "$first"
  open_board "$first"
  second=$new_board
  place "$second" 980 300
  choose "$second" 1 Return
  wait_for "the open panel" 20 has_dialogs 1
  type_path "$(dialogs | head -1)" "$SESSION_DIR/home/large.mosaro"
  wait_for "the panel gone" 20 has_no_dialogs
  note "Mosaro > Check for Updates... on the first window while the board is read"
  choose "$first" 0 Down Return
  wait_for "the update alert" 40 has_dialogs 1
  click_last_button "$(dialogs | head -1)"
  wait_for "the alert gone" 10 has_no_dialogs
  pause 3
  shot save-export-open
  quit_app "$first"
}
