#include "document/BoardDocument.h"
// #include "document/UndoHistory.h"
#include <document/SceneSnapshot.h>
#include "shell/BoardController.h"
