#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// The REST back end: session discovery and the start of the support stream.
class BackendService : public virtual Service {};

}  // namespace orvanta
