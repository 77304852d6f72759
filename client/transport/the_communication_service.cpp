#include "client/transport/the_communication_service.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/transport/channels/ai_agent_channel.h"
#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/clipboard_channel.h"
#include "client/transport/channels/connections_channel.h"
#include "client/transport/channels/enhanced_log_channel.h"
#include "client/transport/channels/file_transfer_channel.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/channels/info_log_channel.h"
#include "client/transport/channels/janus_channel.h"
#include "client/transport/channels/laser_pointer_channel.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_requests_channel.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/programming_error.h"
#include "client/transport/channels/remote_control_channel.h"
#include "client/transport/channels/room_settings_channel.h"
#include "client/transport/channels/socket_service.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/channels/stream_settings_channel.h"
#include "client/transport/channels/system_channel.h"
#include "client/transport/channels/tiles_binary_channel.h"
#include "client/transport/channels/transport_services.h"
#include "client/transport/channels/viewers_channel.h"
#include "client/transport/channels/viewport_channel.h"
#include "client/transport/channels/whiteboard_channel.h"

namespace orvanta {
namespace {

constexpr std::string_view kCommunicationServiceComponent = "Communication Service";

using ChannelMaker = std::shared_ptr<Channel> (*)(std::weak_ptr<ServiceProvider>);

template <typename T>
std::shared_ptr<Channel> make(std::weak_ptr<ServiceProvider> services) {
  return std::make_shared<T>(std::move(services));
}

// The creation order, which is also the order of the subscriptions.
constexpr std::array<ChannelMaker, 23> kChannelMakers = {
    make<RoomSettingsChannel>,
    make<StateChannel>,
    make<SystemChannel>,
    make<StreamSettingsChannel>,
    make<HostCommandsChannel>,
    make<ViewportChannel>,
    make<TilesBinaryChannel>,
    make<ConnectionsChannel>,
    make<RemoteControlChannel>,
    make<LaserPointerChannel>,
    make<PermissionRequestsChannel>,
    make<PermissionGrantsChannel>,
    make<ViewersChannel>,
    make<ChatChannel>,
    make<ChatInfoChannel>,
    make<FileTransferChannel>,
    make<ClipboardChannel>,
    make<WhiteboardChannel>,
    make<InfoLogChannel>,
    make<PrivacyCurtainChannel>,
    make<EnhancedLogChannel>,
    make<AIAgentChannel>,
    make<JanusChannel>,
};

// The events routed to channels ("changed" is not among them).
constexpr std::array<ServerEvent, 10> kRoutedEvents = {
    ServerEvent::publish,    ServerEvent::closedDuplicateConnection,
    ServerEvent::disconnect, ServerEvent::ready,
    ServerEvent::ping,       ServerEvent::childConnect,
    ServerEvent::command,    ServerEvent::removed,
    ServerEvent::error,      ServerEvent::add,
};

}  // namespace

std::vector<std::shared_ptr<Channel>> TheCommunicationService::channels() const {
  std::lock_guard guard(lock_);
  return channels_;
}

void TheCommunicationService::createChannels() {
  for (const auto maker : kChannelMakers) {
    auto provider = serviceProvider();
    if (!provider)
      stopOnProgrammingError(kCommunicationServiceComponent, "createChannels: the service registry is gone.");
    auto channel = maker(provider);
    std::lock_guard guard(lock_);
    channels_.push_back(std::move(channel));
  }
}

void TheCommunicationService::initialize() {
  createChannels();
}

void TheCommunicationService::dispose() {
  std::vector<std::shared_ptr<Channel>> released;
  {
    std::lock_guard guard(lock_);
    released.swap(channels_);
  }
}

void TheCommunicationService::subscribeChannels() {
  auto registry = services();
  auto transport = registry ? registry->transport() : nullptr;
  auto socket = transport ? transport->socket() : nullptr;
  if (!socket)
    stopOnProgrammingError(kCommunicationServiceComponent,
                           "subscribeChannels: the socket service is missing.");

  if (socket->hasSocket())
    socket->removeAllSocketHandlers();
  socket->registerHandlers();

  for (const auto event : kRoutedEvents) {
    if (!socket->hasSocketManager())
      continue;
    socket->performOnSocketQueue([socket, event] {
      if (!socket->hasSocket())
        return;
      std::weak_ptr<SocketService> weak = socket;
      socket->on(event, [weak, event](const platform::socketio::Json& items,
                                      const platform::socketio::SocketAckEmitter& ack) {
        if (auto service = weak.lock())
          service->routeChannelEvent(event, items, ack);
      });
    });
  }

  // Channels that parse their own published items get them as the server's text.
  for (const auto& channel : channels()) {
    if (!channel->takesUnparsedPublications() || !socket->hasSocketManager())
      continue;
    std::weak_ptr<Channel> weakChannel = channel;
    socket->performOnSocketQueue([socket, weakChannel, wire = std::string(channel->wireName())] {
      if (!socket->hasSocket())
        return;
      socket->onUnparsed(ServerEvent::publish, wire,
                         [weakChannel](const platform::socketio::SocketUnparsedEvent& event,
                                       const platform::socketio::SocketAckEmitter& ack) {
                           if (auto channel = weakChannel.lock())
                             channel->unparsedPubEventHandler(event.data, ack);
                         });
    });
  }

  socket->setEventDelegate(shared_from_this());

  for (const auto& channel : channels()) {
    auto channelSocket = channel->socketService();
    if (!channelSocket)
      stopOnProgrammingError(kCommunicationServiceComponent,
                             "subscribeChannels: the socket service is missing.");
    if (!channelSocket->hasSocketManager())
      continue;
    std::weak_ptr<Channel> weakChannel = channel;
    channelSocket->performOnSocketQueue([channelSocket, weakChannel, wire = std::string(channel->wireName()),
                                         timeout = channel->timeout()] {
      channelSocket->emitChildSubscribe(wire, timeout, [weakChannel](const platform::socketio::Json& items) {
        if (auto subscribed = weakChannel.lock())
          subscribed->handleSubscribeAck(items);
      });
    });
  }
}

}  // namespace orvanta
