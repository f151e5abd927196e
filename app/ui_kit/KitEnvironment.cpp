#include "app/ui_kit/KitEnvironment.h"

namespace stelvane {

KitEnvironment::KitEnvironment() = default;

} // namespace stelvane
