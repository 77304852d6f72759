#include "client/transport/channels/permission_grants_channel.h"

#include <optional>
#include <string>
#include <utility>

#include "client/logging/logging.h"
#include "client/transport/channels/permission_reading.h"

namespace orvanta {
namespace {

constexpr std::string_view kPermissionGrantsChannelComponent = "Permissions Grants Channel";
constexpr std::string_view kNoAck = "NO ACK";

ApplicationLogger& permissionGrantsChannelLogger() {
  return Logging::shared().logger();
}

// The first privilege entry of a grant item's "value", in wire order.
struct FirstState {
  std::string operation;
  std::optional<int64_t> state;  // none when the state is not an integer
};

std::optional<FirstState> firstState(const Channel::Json& item) {
  if (!item.is_object())
    return std::nullopt;
  auto value = item.find("value");
  if (value == item.end() || !value->is_object() || value->empty())
    return std::nullopt;
  auto first = value->items().begin();
  return FirstState{first.key(), permission_reading::integer(first.value())};
}

// A granted remote-control, laser-pointer or privacy-curtain privilege of the item.
std::optional<PermissionPrivilege> grantedPrivilege(const Channel::Json& item) {
  auto first = firstState(item);
  if (!first || first->state != 1)
    return std::nullopt;
  return permissionPrivilegeFromRaw(first->operation);
}

}  // namespace

PermissionGrantsChannel::PermissionGrantsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::PermissionGrants, std::move(services)) {}

void PermissionGrantsChannel::grant(const PermissionRequest& request, Completion completion) {
  permissionGrantsChannelLogger().info(
      kPermissionGrantsChannelComponent,
      "[PermissionGrants] CLIENT→SERVER grant | operation=" + std::string(rawValue(request.privilege)) +
          " | connectionId=" + request.id);
  sendDecision("grant", request, std::move(completion));
}

void PermissionGrantsChannel::deny(const PermissionRequest& request, Completion completion) {
  permissionGrantsChannelLogger().info(
      kPermissionGrantsChannelComponent,
      "[PermissionGrants] CLIENT→SERVER deny | operation=" + std::string(rawValue(request.privilege)) +
          " | connectionId=" + request.id);
  sendDecision("deny", request, std::move(completion));
}

void PermissionGrantsChannel::sendDecision(std::string_view command,
                                           const PermissionRequest& request,
                                           Completion completion) {
  // The session loop waits for the answer before it goes on, so every path ends in the completion: a time-out
  // or an unreadable answer counts as a refusal by the service.
  auto finish = [completion = std::move(completion)](bool success) {
    if (completion)
      completion(success);
  };
  auto socket = socketService();
  if (!socket || !socket->hasSocketManager()) {
    permissionGrantsChannelLogger().warning(
        kPermissionGrantsChannelComponent,
        "Failed to send " + std::string(command) + ": the socket is not connected");
    finish(false);
    return;
  }
  Json arguments = {{"cid", request.id}, {"operation", rawValue(request.privilege)}};
  SocketCompletion answered = [finish](const Json& items) {
    if (items.is_array() && !items.empty() && items[0].is_object()) {
      auto success = items[0].find("success");
      finish(success != items[0].end() && success->is_boolean() && success->get<bool>());
      return;
    }
    permissionGrantsChannelLogger().warning(kPermissionGrantsChannelComponent,
                                            "Failed to extract ack in data: " + items.dump());
    finish(false);
  };
  socket->performOnSocketQueue([socket, wire = std::string(wireName()), command = std::string(command),
                                arguments = std::move(arguments), answered = std::move(answered)] {
    socket->emitCommand(wire, command, arguments, answered);
  });
}

void PermissionGrantsChannel::revokeAll(Completion completion) {
  permissionGrantsChannelLogger().info(
      kPermissionGrantsChannelComponent,
      "[PermissionGrants] CLIENT→SERVER revokeAll (revoking all permissions)");
  command(std::nullopt, "revokeAll", nullptr, [completion = std::move(completion)](const Json& items) {
    if (!completion)
      return;
    const bool timedOut = items.is_array() && !items.empty() && items[0].is_string() &&
                          items[0].get_ref<const std::string&>() == kNoAck;
    completion(!timedOut);
  });
}

void PermissionGrantsChannel::handleFetchResponse(const Json& items,
                                                  const FetchCompletion& completion) const {
  const Json* grants = nullptr;
  if (items.is_array() && items.size() == 1)
    grants = &items[0];
  else if (items.is_array() && items.size() >= 2)
    grants = &items[1];
  std::vector<PermissionRequest> requests;
  if (!grants || !grants->is_object()) {
    permissionGrantsChannelLogger().info(kPermissionGrantsChannelComponent,
                                         "[PermissionGrants] CLIENT→SERVER fetch response: no data or error");
    if (completion)
      completion(std::move(requests));
    return;
  }
  permissionGrantsChannelLogger().info(kPermissionGrantsChannelComponent,
                                       "[PermissionGrants] CLIENT→SERVER fetch response: " +
                                           std::to_string(grants->size()) + " permission(s)");
  for (const auto& [connectionId, item] : grants->items()) {
    if (auto privilege = grantedPrivilege(item))
      requests.push_back({connectionId, permission_reading::agentName(services(), connectionId), *privilege,
                          permission_reading::now()});
  }
  if (completion)
    completion(std::move(requests));
}

void PermissionGrantsChannel::childSubscribeHandler(const Json& data) {
  const Json* answer = data.is_array() && data.size() >= 2 ? &data[1] : nullptr;
  const Json* shared = nullptr;
  if (answer && answer->is_object()) {
    if (auto found = answer->find("sharedData"); found != answer->end() && found->is_object())
      shared = &*found;
  }
  if (!shared) {
    permissionGrantsChannelLogger().warning(
        kPermissionGrantsChannelComponent,
        "Failed to extract data: " + (answer ? answer->dump() : std::string("nil")));
    return;
  }
  permissionGrantsChannelLogger().info(
      kPermissionGrantsChannelComponent,
      "[PermissionGrants] SERVER→CLIENT childSubscribe: initial shared data with " +
          std::to_string(shared->size()) + " permission(s)");
  for (const auto& [connectionId, item] : shared->items()) {
    auto privilege = grantedPrivilege(item);
    if (privilege && *privilege != PermissionPrivilege::privacycurtain)
      applyGrant(connectionId, *privilege);
  }
}

void PermissionGrantsChannel::pubEventHandler(const Json& data, const Ack&) {
  if (!data.is_array() || data.size() < 3 || !data[1].is_object())
    return;
  const Json& item = data[1];
  const Json& key = data[2];
  auto first = firstState(item);
  permissionGrantsChannelLogger().info(
      kPermissionGrantsChannelComponent,
      "[PermissionGrants] SERVER→CLIENT pub: permission granted/updated | connectionId=" +
          (key.is_string() ? key.get<std::string>() : std::string("unknown")) +
          " | operation=" + (first ? first->operation : std::string("unknown")) +
          " | state=" + std::to_string(first && first->state ? *first->state : -1));
  auto privilege = first ? permissionPrivilegeFromRaw(first->operation) : std::nullopt;
  if (!key.is_string() || !first || !first->state || !privilege) {
    permissionGrantsChannelLogger().warning(kPermissionGrantsChannelComponent,
                                            "Failed to access permissions event data: " + item.dump());
    return;
  }
  if (*privilege == PermissionPrivilege::privacycurtain || *first->state != 1)
    return;
  applyGrant(key.get<std::string>(), *privilege);
}

void PermissionGrantsChannel::removedEventHandler(const Json& data, const Ack&) {
  if (!data.is_array() || data.size() < 2 || !data[1].is_string()) {
    permissionGrantsChannelLogger().warning(kPermissionGrantsChannelComponent,
                                            "Failed to extract id in data: " + data.dump());
    return;
  }
  const auto& id = data[1].get_ref<const std::string&>();
  permissionGrantsChannelLogger().info(
      kPermissionGrantsChannelComponent,
      "[PermissionGrants] SERVER→CLIENT removed: permission canceled/revoked | connectionId=" + id);
  if (auto delegate = this->delegate())
    delegate->approvedRequestRemoved(id);
}

void PermissionGrantsChannel::applyGrant(const std::string& connectionId, PermissionPrivilege privilege) {
  PermissionRequest request{connectionId, permission_reading::agentName(services(), connectionId), privilege,
                            permission_reading::now()};
  permissionGrantsChannelLogger().info(kPermissionGrantsChannelComponent,
                                       "markPermissionRequestApproved - " + request.description());
  if (auto delegate = this->delegate())
    delegate->didApprovePermissionRequest(std::move(request));
}

}  // namespace orvanta
