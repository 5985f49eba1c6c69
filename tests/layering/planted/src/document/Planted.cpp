#include "document/BoardDocument.h"
#include "board/Scene.h"
#include   "focus/FocusView.h"
#include "platform/Image.h"
