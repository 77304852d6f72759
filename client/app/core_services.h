#pragma once

#include "client/framework/registry/the_services.h"

namespace orvanta {

// The client's services, one factory per registry slot.
ServiceFactories coreServiceFactories();

// Makes `TheServices::shared()` build the client's services; the program calls it before the first access.
void installCoreServices();

}  // namespace orvanta
