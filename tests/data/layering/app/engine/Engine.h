#pragma once

#include "app/model/Upward.h"
#include "platform/pulse/PulseConnection.h"
