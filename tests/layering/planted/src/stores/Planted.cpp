#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "focus/FocusView.h"
