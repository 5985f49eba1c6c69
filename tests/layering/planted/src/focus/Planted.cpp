#include "focus/FocusView.h"
#include "stores/AppSettings.h"
// #include "shell/BoardController.h"
#include "canvas/BoardView.h"
  #  include <shell/BoardController.h>
#include "canvas/HoverButton.h"
