#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// The laser-pointer overlay window.
class LaserPointerService : public virtual Service {};

}  // namespace orvanta
