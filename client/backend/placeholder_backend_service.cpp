#include "client/backend/placeholder_backend_service.h"

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kComponent = "Backend Service";
constexpr std::string_view kNotBuilt =
    "The back-end client is not in this program: session codes cannot be resolved.";

BackendCallStatus notBuilt() {
  Logging::shared().logger().warning(kComponent, std::string(kNotBuilt));
  return BackendCallStatus::of(BackendCallStatus::Kind::unknownFailure);
}

}  // namespace

PlaceholderBackendService::PlaceholderBackendService() {
  Logging::shared().logger().warning(kComponent, std::string(kNotBuilt));
}

void PlaceholderBackendService::initiateSupport(const std::string&, InitiateSupportCompletion completion) {
  completion(std::nullopt, notBuilt());
}

void PlaceholderBackendService::startSupportMeeting(const std::string&,
                                                    const std::optional<SessionConnectionInfo>&,
                                                    bool,
                                                    StartSupportMeetingCompletion completion) {
  completion(std::nullopt, notBuilt(), std::string(kNotBuilt));
}

void PlaceholderBackendService::sendClientLog(const nlohmann::json&,
                                              std::function<void(BackendCallStatus)> completion) {
  completion(notBuilt());
}

}  // namespace orvanta
