#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "agent/service/rest_service.h"
#include "agent/service/the_services.h"
#include "agent/service/the_storage_service.h"
#include "base/manual_scheduler.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "platform/secrets/fake_secret_store.h"

namespace tarsel::test {

// The agent's registry for view tests: its files in `folder`, secrets in memory, time on `scheduler`, and a
// back end that is never reached, so a key check stays pending.
inline std::shared_ptr<TheServices> offlineRegistry(const std::filesystem::path& folder,
                                                    std::shared_ptr<orvanta::ManualScheduler> scheduler) {
  TheServices::Environment environment;
  environment.secretStore = std::make_shared<platform::secrets::FakeSecretStore>();
  environment.scheduler = std::move(scheduler);
  auto factories = TheServices::defaultFactories(std::move(environment));
  factories.storage = [folder](TheServices&) {
    TheStorageService::Options options;
    options.folder = folder;
    options.log = [](orvanta::LoggerVerbosity, std::string) {};
    return std::make_shared<TheStorageService>(std::move(options));
  };
  factories.rest = [](TheServices& registry) {
    RestService::Options options;
    options.storage = registry.storage();
    options.apiBaseURL = [] { return std::optional<std::string>("https://api.test"); };
    options.fatal = [](std::string_view message) { ADD_FAILURE() << message; };
    return std::make_shared<RestService>(std::move(options));
  };
  factories.interprocessCommunication = [](TheServices&) {
    return std::make_shared<orvanta::FakeInterProcessCommunicationService>();
  };
  return TheServices::create(factories);
}

}  // namespace tarsel::test
