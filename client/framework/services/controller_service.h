#pragma once

#include <memory>
#include <vector>

#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

class ControllerBase;
class DataProviderService;
class EventDispatchService;
class Services;

// The registry's owner of every feature controller. Senders and readers keep only its handles, which refer to
// it weakly: calls made through them after the service is gone are logged and ignored.
class ControllerService : public virtual Service {
 public:
  // One handle each for the service's whole life.
  virtual std::shared_ptr<EventDispatchService> eventDispatch() = 0;
  virtual std::shared_ptr<DataProviderService> dataProvider() = 0;

  // The first registered controller of that kind, or null.
  virtual std::shared_ptr<ControllerBase> controller(ControllerKind kind) const = 0;
};

// Builds the feature controllers, wired to the registry's services, in the order they are registered and
// started (and the reverse of the order they are stopped).
class ControllerFactory {
 public:
  virtual ~ControllerFactory() = default;

  virtual std::vector<std::shared_ptr<ControllerBase>> createCoreControllers(
      const std::shared_ptr<Services>& services) = 0;
};

}  // namespace orvanta
