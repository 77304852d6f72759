#pragma once

#include "client/framework/registry/the_services.h"

namespace orvanta {

// The client's services, one factory per registry slot. Services that are not built yet are placeholders that
// say so in the log.
ServiceFactories coreServiceFactories();

// Makes `TheServices::shared()` build the client's services; the program calls it before the first access.
void installCoreServices();

}  // namespace orvanta
