#include "client/transport/channels/privacy_curtain_channel.h"

#include <optional>
#include <utility>

#include "client/logging/logging.h"
#include "client/transport/channels/permission_reading.h"

namespace orvanta {
namespace {

constexpr std::string_view kPrivacyCurtainChannelComponent = "Privacy Curtain Channel";
constexpr std::string_view kDelegateComponent = "Privacy Curtain Delegate";
constexpr std::string_view kPrivacyCurtainChannelSource = "test";

ApplicationLogger& privacyCurtainChannelLogger() {
  return Logging::shared().logger();
}

const Channel::Json* field(const Channel::Json& object, const char* name) {
  if (!object.is_object())
    return nullptr;
  auto found = object.find(name);
  return found != object.end() ? &*found : nullptr;
}

std::optional<int64_t> integerField(const Channel::Json* object, const char* name) {
  const Channel::Json* value = object ? field(*object, name) : nullptr;
  return value ? permission_reading::integer(*value) : std::nullopt;
}

const std::string* stringField(const Channel::Json* object, const char* name) {
  const Channel::Json* value = object ? field(*object, name) : nullptr;
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// The curtain takes the user's screen and input away: the service's "enabled" alone does not show it, only a
// curtain the user approved (or a session that approves by itself).
bool curtainApproved(const std::weak_ptr<ServiceProvider>& services) {
  const auto model = permission_reading::currentSessionModel(services);
  if (model && curtainCoveredByConsent(*model, permission_reading::storedConsent(services, *model)))
    return true;
  privacyCurtainChannelLogger().warning(kPrivacyCurtainChannelComponent,
                                        "Refused to show the privacy curtain: the user did not approve it");
  return false;
}

}  // namespace

PrivacyCurtainChannel::PrivacyCurtainChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::PrivacyCurtain, std::move(services)) {}

void PrivacyCurtainChannel::sendEnabled(Completion completion) {
  privacyCurtainChannelLogger().debug(kPrivacyCurtainChannelComponent,
                                      "[Privacy Curtain] Sending \"enabled\" value: 0");
  requestSet("enabled", false, std::nullopt, std::string(kPrivacyCurtainChannelSource),
             [completion = std::move(completion)](const Json& items) {
               if (completion)
                 completion(items.is_array() && items.empty());
             });
}

void PrivacyCurtainChannel::confirmEnabled(Completion completion) {
  privacyCurtainChannelLogger().debug(kPrivacyCurtainChannelComponent,
                                      "[Privacy Curtain] Sending \"enabled\" value: 1");
  requestSet("enabled", true, std::nullopt, std::string(kPrivacyCurtainChannelSource),
             [completion = std::move(completion)](const Json&) {
               if (completion)
                 completion(true);
             });
}

void PrivacyCurtainChannel::clearRequested(Completion completion) {
  privacyCurtainChannelLogger().debug(kPrivacyCurtainChannelComponent,
                                      "[Privacy Curtain] Sending \"requested\" value: 0");
  requestSet("requested", false, std::nullopt, std::string(kPrivacyCurtainChannelSource),
             [completion = std::move(completion)](const Json&) {
               if (completion)
                 completion(true);
             });
}

void PrivacyCurtainChannel::handleCurtainValue(const std::string& key,
                                               int64_t value,
                                               const std::string& connectionId) {
  const std::string name = permission_reading::agentName(services(), connectionId);
  auto delegate = this->delegate();
  if (key == "requested") {
    privacyCurtainChannelLogger().debug(
        kPrivacyCurtainChannelComponent,
        "[Privacy Curtain] Received \"requested\" value: " + std::to_string(value));
    PermissionRequest request{connectionId, name, PermissionPrivilege::privacycurtain,
                              permission_reading::now()};
    if (value == 1) {
      if (delegate) {
        privacyCurtainChannelLogger().trace(kDelegateComponent, "Permissions for privacy curtain requested");
        delegate->setRequestor(name);
      }
      if (auto permissions = permissionsDelegate())
        permissions->handlePermissionRequested(std::move(request));
    } else if (auto permissions = permissionsDelegate()) {
      permissions->permissionRequestRemoved(connectionId, PermissionPrivilege::privacycurtain);
    }
  } else if (key == "enabled" && delegate) {
    if (value == 1 && curtainApproved(services())) {
      privacyCurtainChannelLogger().trace(kDelegateComponent, "Show privacy curtain.");
      delegate->showPrivacyCurtain();
    } else if (value == 0) {
      privacyCurtainChannelLogger().trace(kDelegateComponent, "Hide privacy curtain");
      delegate->hidePrivacyCurtain();
    }
  }
}

void PrivacyCurtainChannel::childSubscribeHandler(const Json& data) {
  privacyCurtainChannelLogger().debug(kPrivacyCurtainChannelComponent,
                                      "Data from childSubscribeHandler: " + data.dump());
  const Json* answer = data.is_array() && data.size() >= 2 ? &data[1] : nullptr;
  const Json* shared = answer ? field(*answer, "sharedData") : nullptr;
  const Json* enabled = shared ? field(*shared, "enabled") : nullptr;
  const Json* requested = shared ? field(*shared, "requested") : nullptr;
  const auto enabledValue = integerField(enabled, "value");
  const auto requestedValue = integerField(requested, "value");
  const std::string* connectionId = stringField(requested, "s");
  const auto milliseconds = integerField(requested, "ts");
  if (!enabledValue || !requestedValue || !connectionId || !milliseconds)
    return;

  const std::string name = permission_reading::agentName(services(), *connectionId);
  if (*requestedValue == 1) {
    privacyCurtainChannelLogger().debug(kPrivacyCurtainChannelComponent,
                                        "Setting delayed Privacy Curtain launch");
    PermissionRequest request{*connectionId, name, PermissionPrivilege::privacycurtain,
                              permission_reading::dateFromMilliseconds(*milliseconds)};
    if (auto permissions = permissionsDelegate())
      permissions->handlePermissionRequested(std::move(request));
  }
  auto delegate = this->delegate();
  if (*enabledValue == 1 && delegate && curtainApproved(services())) {
    privacyCurtainChannelLogger().trace(kDelegateComponent, "Permissions for privacy curtain requested");
    delegate->setRequestor(name);
    privacyCurtainChannelLogger().trace(kDelegateComponent, "Show privacy curtain.");
    delegate->showPrivacyCurtain();
  }
}

void PrivacyCurtainChannel::pubEventHandler(const Json& data, const Ack&) {
  privacyCurtainChannelLogger().debug(kPrivacyCurtainChannelComponent,
                                      "Data from PrivacyCurtainChannel: " + data.dump());
  const bool complete = data.is_array() && data.size() >= 3;
  const Json* item = complete ? &data[1] : nullptr;
  const auto value = integerField(item, "value");
  const std::string* connectionId = stringField(item, "s");
  if (!complete || !data[2].is_string() || !value || !connectionId) {
    privacyCurtainChannelLogger().error(wireName(),
                                        "Incorrect JSON in PrivacyCurtainChannel pubEventHandler");
    return;
  }
  handleCurtainValue(data[2].get<std::string>(), *value, *connectionId);
}

}  // namespace orvanta
