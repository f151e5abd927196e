#pragma once

#include "app/engine/Engine.h"
#include "app/foundation/Date.h"
#include <vector>
