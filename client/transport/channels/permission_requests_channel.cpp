#include "client/transport/channels/permission_requests_channel.h"

#include <string>
#include <utility>

#include "client/logging/logging.h"
#include "client/transport/channels/permission_reading.h"

namespace orvanta {
namespace {

constexpr std::string_view kPermissionRequestsChannelComponent = "Permissions Requests Channel";

ApplicationLogger& permissionRequestsChannelLogger() {
  return Logging::shared().logger();
}

const Channel::Json* stringField(const Channel::Json& item, const char* name) {
  auto found = item.find(name);
  return found != item.end() && found->is_string() ? &*found : nullptr;
}

}  // namespace

PermissionRequestsChannel::PermissionRequestsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::PermissionRequests, std::move(services)) {}

void PermissionRequestsChannel::childSubscribeHandler(const Json&) {
  auto shared = initialdata();
  if (!shared)
    return;
  permissionRequestsChannelLogger().info(
      kPermissionRequestsChannelComponent,
      "[PermissionRequests] SERVER→CLIENT childSubscribe: initial shared data with " +
          std::to_string(shared->size()) + " request(s)");
  for (const auto& [key, item] : shared->items()) {
    if (!item.is_object())
      continue;
    const Json* value = stringField(item, "value");
    const Json* connection = stringField(item, "s");
    auto ts = item.find("ts");
    const auto milliseconds = ts != item.end() ? permission_reading::integer(*ts) : std::nullopt;
    if (!value || !connection || !milliseconds)
      continue;
    const auto& id = connection->get_ref<const std::string&>();
    auto privilege = permissionPrivilegeFromRaw(value->get_ref<const std::string&>());
    if (!privilege) {
      permissionRequestsChannelLogger().warning(
          kPermissionRequestsChannelComponent,
          "Unable to construct PermissionPrivilege from " + value->get<std::string>());
      continue;
    }
    PermissionRequest request{id, permission_reading::agentName(services(), id), *privilege,
                              permission_reading::dateFromMilliseconds(*milliseconds)};
    if (auto delegate = this->delegate())
      delegate->handlePermissionRequested(std::move(request));
  }
}

void PermissionRequestsChannel::pubEventHandler(const Json& data, const Ack&) {
  const Json* item = data.is_array() && data.size() >= 2 ? &data[1] : nullptr;
  const Json* value = item && item->is_object() ? stringField(*item, "value") : nullptr;
  const Json* connection = item && item->is_object() ? stringField(*item, "s") : nullptr;
  if (!value || !connection) {
    permissionRequestsChannelLogger().warning(
        kPermissionRequestsChannelComponent,
        "Failed to extract request from data: " + (item ? item->dump() : "nil"));
    return;
  }
  const auto& operation = value->get_ref<const std::string&>();
  const auto& id = connection->get_ref<const std::string&>();
  permissionRequestsChannelLogger().info(
      kPermissionRequestsChannelComponent,
      "[PermissionRequests] SERVER→CLIENT pub: permission requested | operation=" + operation +
          " | connectionId=" + id +
          " | type=" + (operation == "remote-control" ? "remote-control" : "annotation/laser-pointer"));
  auto privilege = permissionPrivilegeFromRaw(operation);
  if (!privilege) {
    permissionRequestsChannelLogger().warning(
        kPermissionRequestsChannelComponent,
        "Failed to create PermissionPrivlege from request data: " + operation);
    return;
  }
  PermissionRequest request{id, permission_reading::agentName(services(), id), *privilege,
                            permission_reading::now()};
  if (auto delegate = this->delegate())
    delegate->handlePermissionRequested(std::move(request));
}

void PermissionRequestsChannel::removedEventHandler(const Json& data, const Ack&) {
  if (!data.is_array() || data.size() < 2 || !data[1].is_string()) {
    permissionRequestsChannelLogger().warning(kPermissionRequestsChannelComponent,
                                              "Failed to extract id from removeEvent message.");
    return;
  }
  const auto& id = data[1].get_ref<const std::string&>();
  permissionRequestsChannelLogger().info(
      kPermissionRequestsChannelComponent,
      "[PermissionRequests] SERVER→CLIENT removed: permission request canceled | connectionId=" + id);
  if (auto delegate = this->delegate())
    delegate->permissionRequestRemoved(id, std::nullopt);
}

}  // namespace orvanta
