#pragma once
#include "canvas/CanvasCursors.h"
#include "shell/MosaroWindow.h"
