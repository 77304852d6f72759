#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// The messages exchanged with the agent.
class InterProcessCommunicationService : public virtual Service {};

}  // namespace orvanta
