#pragma once

#include "app/model/GravityVector.h"

namespace stelvane {

// The headphone frame is fixed to the head: x points out of the right ear, y forward out of
// the face, z up out of the crown. A level head feels gravity (0, 0, -1) g.
//
// Gravity for a head with the given pitch (radians, positive when the head tilts up) and roll
// (radians, positive when the right ear drops); yaw does not change it.
GravityVector gravityForAttitude(double pitch, double roll);

} // namespace stelvane
