#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// Delivered user notifications and accessibility announcements.
class AccessibilityService : public virtual Service {};

}  // namespace orvanta
