#pragma once

#include <optional>

#include "platform/net/http_types.h"
#include "platform/update/update_item.h"

namespace orvanta {

// The operations of the update engine that the driver uses, so that the driver can run against a fake.
class UpdaterObject {
 public:
  virtual ~UpdaterObject() = default;

  virtual std::optional<platform::update::UpdateError> start() = 0;
  virtual void checkForUpdates() = 0;
  virtual void checkForUpdatesInBackground() = 0;
  virtual bool sessionInProgress() const = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
  virtual bool automaticallyDownloadsUpdates() const = 0;
  virtual void setAutomaticallyDownloadsUpdates(bool value) = 0;
  virtual platform::net::HttpHeaders httpHeaders() const = 0;
  virtual void setHttpHeaders(platform::net::HttpHeaders headers) = 0;
};

}  // namespace orvanta
