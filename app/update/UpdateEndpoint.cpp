#include "app/update/UpdateEndpoint.h"

#ifndef STELVANE_UPDATE_HOST
#error "STELVANE_UPDATE_HOST is set by CMake"
#endif

namespace stelvane {

UpdateEndpoint UpdateEndpoint::builtIn()
{
    return UpdateEndpoint{QStringLiteral(STELVANE_UPDATE_HOST), 443};
}

} // namespace stelvane
