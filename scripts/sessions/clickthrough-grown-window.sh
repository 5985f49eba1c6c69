# shellcheck shell=bash
# Click-through on and off with its hot key (Meta+Alt+I), then the board window made larger: a
# click on the Board/Focus switch at its new top right switches the side, and the frame takes its
# clicks too. The window grows three ways: a resize to 1500 x 950, the frame's maximize button,
# and, pinned on top (Ctrl+T), full screen (Meta+Ctrl+F).
session_clickthrough_grown_window() {
  start_app
  local board
  board=$(boards | head -1)
  place "$board" 100 60
  activate "$board"
  wait_for "the switch on the Board side" 10 switch_on board "$board"

  clickthrough_round "$board"
  note "the window resized to 1500 x 950"
  xdotool windowsize "$board" 1500 950
  wait_for "the window at 1500 x 950" 10 sized "$board" 1500 950
  switch_sides "$board" grown

  note "the frame's maximize button"
  # Openbox's frame holds the window; its maximize button is the second from its right end.
  local frame
  frame=$(frame_of "$board")
  xdotool mousemove --window "$frame" $(($(width_of "$frame") - 28)) 10 click 1
  wait_for "the window maximized" 10 wider_than "$board" 1800
  switch_sides "$board" maximized
  xdotool mousemove --window "$frame" $(($(width_of "$frame") - 28)) 10 click 1
  wait_for "the window back from maximized" 10 sized "$board" 1500 950

  note "pinned on top, then full screen"
  xdotool key ctrl+t
  wait_for "the board window on top" 10 floats "$board"
  clickthrough_round "$board"
  xdotool key super+ctrl+f
  wait_for "the window in full screen" 10 sized "$board" 1920 1200
  switch_sides "$board" full-screen floating
  xdotool key super+ctrl+f
  wait_for "the window out of full screen" 10 sized "$board" 1500 950
  quit_app "$board"
}

# Turns click-through on and off with the hot key: the header goes while it is on and comes back.
clickthrough_round() {
  local window=$1
  activate "$window"
  xdotool key super+alt+i
  wait_for "the header hidden by click-through" 10 switch_on none "$window"
  shot clickthrough-on
  xdotool key super+alt+i
  wait_for "the header back after click-through" 10 switch_on board "$window"
}

# switch_sides WINDOW NAME [floating]: clicks the Focus side of the switch, then the Board side, at
# the window's top right; each click must land and switch the side. The switch sits in the header
# along the window's top, or in the floating header of full screen, a little further in.
switch_sides() {
  local window=$1 name=$2 layout=${3:-} width
  width=$(width_of "$window")
  local x=$((width - 28 - $(switch_inset x "$layout"))) y=$((37 + $(switch_inset y "$layout")))
  xdotool mousemove --window "$window" "$x" "$y" click 1
  wait_for "Focus after a click on the switch ($name)" 10 switch_on focus "$window" "$layout"
  shot "$name-focus"
  xdotool mousemove --window "$window" $((x - 33)) "$y" click 1
  wait_for "Board after a click on the switch ($name)" 10 switch_on board "$window" "$layout"
}

switch_inset() { if [ "$2" = floating ]; then [ "$1" = x ] && echo 10 || echo 11; else echo 0; fi; }
sized() { [ "$(width_of "$1")" = "$2" ] && [ "$(height_of "$1")" = "$3" ]; }
wider_than() { [ "$(width_of "$1")" -gt "$2" ]; }
frame_of() { xwininfo -tree -id "$1" | awk '/Parent window id/ { print $4 }'; }

# switch_on SIDE WINDOW [floating]: whether the lit side of the Board/Focus switch at the window's
# top right is SIDE (board or focus), or, for none, whether no side is lit (no header shows).
switch_on() {
  local side=$1 window=$2 layout=${3:-} width picture board focus lit=none
  width=$(($(width_of "$window") - $(switch_inset x "$layout")))
  local top=$((30 + $(switch_inset y "$layout")))
  picture="$SESSION_DIR/switch.png"
  import -window "$window" "$picture" 2>/dev/null || return 1
  board=$(convert "$picture" -crop "22x14+$((width - 72))+$top" -format '%[fx:int(mean*255)]' info: 2>/dev/null)
  focus=$(convert "$picture" -crop "22x14+$((width - 38))+$top" -format '%[fx:int(mean*255)]' info: 2>/dev/null)
  [ -n "$board" ] && [ -n "$focus" ] || return 1
  if [ $((board - focus)) -gt 20 ]; then lit=board; elif [ $((focus - board)) -gt 20 ]; then lit=focus; fi
  [ "$lit" = "$side" ]
}
