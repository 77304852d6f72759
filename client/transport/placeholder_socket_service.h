#pragma once

#include "client/framework/services/service_base.h"
#include "client/transport/socket_service.h"

namespace orvanta {

// Stands in the transport slot until the session socket is built: it connects nothing and says so. Its
// lifetime steps are the default ones (they only log).
class PlaceholderSocketService final : public ServiceBase, public SocketService, public ServiceLifetime {
 public:
  PlaceholderSocketService();

  void setDelegate(std::weak_ptr<SocketServiceDelegate>) override {}
  void start() override {}
  void disconnectSocket() override {}
  void setResetStalledMode(ResetStalledMode) override {}
  void setResetChildConnectMode(ResetChildConnectTimeoutMode) override {}
  void setReconnectToken(std::optional<std::string>) override {}
  std::optional<std::string> reconnectToken() const override { return std::nullopt; }
  std::optional<std::string> clientId() const override { return std::nullopt; }
  void setDeviceCerts(std::optional<std::vector<std::string>>) override {}
  std::string statusDescription() const override { return {}; }
  void performOnSocketQueue(std::function<void()>) override {}
  bool hasSocketManager() const override { return false; }
  std::string wsSessionId() const override { return {}; }
  void emitChildSubscribe(const std::string&, double, SocketCompletion) override {}
  void emitRequestSet(const std::string&, const CustomData&, SocketCompletion) override {}
  void emitCommand(const std::string&,
                   const std::string&,
                   platform::socketio::Json,
                   SocketCompletion) override {}
  void emitFetch(const std::string&, int64_t, SocketCompletion, double) override {}
  void emitRaw(const std::string&, const std::string&, platform::socketio::Json, SocketCompletion) override {}
  bool hasSocket() const override { return false; }
  void removeAllSocketHandlers() override {}
  void registerHandlers() override {}
  std::optional<platform::socketio::SocketIoHandlerId> on(ServerEvent,
                                                          platform::socketio::SocketEventHandler) override {
    return std::nullopt;
  }
  void routeChannelEvent(ServerEvent,
                         const platform::socketio::Json&,
                         const platform::socketio::SocketAckEmitter&) override {}
  void setEventDelegate(std::shared_ptr<SocketEventDelegate>) override {}
};

}  // namespace orvanta
