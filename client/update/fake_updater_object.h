#pragma once

#include "client/update/updater_object.h"

namespace orvanta {

// An updater object that records what the driver asks of it.
class FakeUpdaterObject final : public UpdaterObject {
 public:
  std::optional<platform::update::UpdateError> startError;
  bool inProgress = false;
  bool checks = false;
  bool downloads = false;
  platform::net::HttpHeaders headers;
  int starts = 0;
  int userChecks = 0;
  int backgroundChecks = 0;

  std::optional<platform::update::UpdateError> start() override {
    ++starts;
    return startError;
  }
  void checkForUpdates() override { ++userChecks; }
  void checkForUpdatesInBackground() override { ++backgroundChecks; }
  bool sessionInProgress() const override { return inProgress; }
  bool automaticallyChecksForUpdates() const override { return checks; }
  void setAutomaticallyChecksForUpdates(bool value) override { checks = value; }
  bool automaticallyDownloadsUpdates() const override { return downloads; }
  void setAutomaticallyDownloadsUpdates(bool value) override { downloads = value; }
  platform::net::HttpHeaders httpHeaders() const override { return headers; }
  void setHttpHeaders(platform::net::HttpHeaders value) override { headers = std::move(value); }
};

}  // namespace orvanta
