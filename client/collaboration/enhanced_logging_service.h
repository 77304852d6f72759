#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// The connection to the activity recorder.
class EnhancedLoggingService : public virtual Service {};

}  // namespace orvanta
