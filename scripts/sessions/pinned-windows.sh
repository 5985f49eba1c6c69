# shellcheck shell=bash
# The board window pinned on top (Ctrl+T), then Settings (Ctrl+,), the Keyboard Shortcuts editor
# from its button and About from the Mosaro menu: each comes up above the pinned board window,
# Escape closes About, and a key typed in Settings reaches it. With the pin off again, a click on
# the board window brings it above Settings, as it always did.
session_pinned_windows() {
  start_app
  local board settings editor about
  board=$(boards | head -1)
  place "$board" 100 60
  activate "$board"
  xdotool key ctrl+t
  wait_for "the board window on top" 10 floats "$board"

  note "Settings over the pinned board window"
  xdotool key ctrl+comma
  wait_for "the Settings window" 20 has_titled Settings
  settings=$(titled Settings)
  wait_for "Settings above the board window" 10 above "$settings" "$board"
  floats "$settings" || fail "Settings does not float with its board window"
  shot pinned-settings

  note "Keyboard Shortcuts from Settings, its button reached with Tab"
  activate "$settings"
  for _ in 1 2 3 4 5 6; do xdotool key Tab; pause 0.1; done
  xdotool key space
  wait_for "the Keyboard Shortcuts window" 20 has_titled "Keyboard Shortcuts"
  editor=$(titled "Keyboard Shortcuts")
  wait_for "Keyboard Shortcuts above the board window" 10 above "$editor" "$board"

  note "About from the Mosaro menu, closed with Escape"
  choose "$board" 0 Return
  wait_for "the About window" 20 has_titled "About Mosaro"
  about=$(titled "About Mosaro")
  wait_for "About above the board window" 10 above "$about" "$board"
  shot pinned-about
  activate "$about"
  xdotool key Escape
  wait_for "About closed by Escape" 10 not has_titled "About Mosaro"

  note "the pin off: Settings keeps its place and the board window comes above it when clicked"
  activate "$board"
  xdotool key ctrl+t
  wait_for "the board window no longer on top" 10 not floats "$board"
  floats "$settings" && fail "Settings still floats after the pin went off"
  activate "$settings"
  activate "$board"
  wait_for "the board window above Settings" 10 above "$board" "$settings"
  shot unpinned
  quit_app "$board"
}
