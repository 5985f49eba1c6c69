#pragma once

#include "board/Scene.h"
#include "stores/AppSettings.h"
