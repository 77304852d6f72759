#include "platform/socketio/socket_io_client.h"

#include "platform/net/network_thread.h"
#include "platform/socketio/socket_io_core.h"

namespace platform::socketio {

std::shared_ptr<SocketIoClient> SocketIoClient::create(SocketIoOptions options) {
  return std::shared_ptr<SocketIoClient>(
      new SocketIoClient(std::make_shared<SocketIoCore>(std::move(options))));
}

SocketIoClient::SocketIoClient(std::shared_ptr<SocketIoCore> core) : core_(std::move(core)) {}

SocketIoClient::~SocketIoClient() {
  // Closed first: from here on nothing reaches the handler queue, and a callback running elsewhere has ended.
  core_->closeCallbacks();
  core_->removeAllHandlers();
  net::NetworkThread::shared().post([core = core_] { core->shutdown(); });
}

void SocketIoClient::connect(std::optional<Json> auth) {
  net::NetworkThread::shared().post(
      [core = core_, auth = std::move(auth)]() mutable { core->connect(std::move(auth)); });
}

void SocketIoClient::disconnect() {
  net::NetworkThread::shared().post([core = core_] { core->disconnect(); });
}

void SocketIoClient::reconnect() {
  net::NetworkThread::shared().post([core = core_] { core->reconnect(); });
}

SocketIoHandlerId SocketIoClient::on(std::string event, SocketEventHandler handler) {
  return core_->addHandler(std::move(event), std::move(handler));
}

SocketIoHandlerId SocketIoClient::onAny(SocketAnyEventHandler handler) {
  return core_->addAnyHandler(std::move(handler));
}

SocketIoHandlerId SocketIoClient::onUnparsed(std::string event,
                                             std::string first,
                                             SocketUnparsedEventHandler handler) {
  return core_->addUnparsedHandler(std::move(event), std::move(first), std::move(handler));
}

void SocketIoClient::off(SocketIoHandlerId id) {
  core_->removeHandler(id);
}

void SocketIoClient::removeAllHandlers() {
  core_->removeAllHandlers();
}

void SocketIoClient::emit(std::string event, Json items, SocketEmitCallback sent) {
  net::NetworkThread::shared().post(
      [core = core_, event = std::move(event), items = std::move(items), sent = std::move(sent)]() mutable {
        core->sendEvent(std::move(event), std::move(items), std::nullopt, {}, std::move(sent));
      });
}

void SocketIoClient::emitWithAck(std::string event,
                                 Json items,
                                 std::chrono::duration<double> timeout,
                                 SocketAckCallback callback) {
  net::NetworkThread::shared().post([core = core_, event = std::move(event), items = std::move(items),
                                     timeout, callback = std::move(callback)]() mutable {
    core->sendEvent(std::move(event), std::move(items), timeout, std::move(callback), {});
  });
}

SocketIoStatus SocketIoClient::status() const {
  return core_->status();
}

std::string SocketIoClient::sid() const {
  return core_->sid();
}

std::string SocketIoClient::transport() const {
  return core_->transport();
}

std::size_t SocketIoClient::unsentBytes() const {
  return core_->unsentBytes();
}

}  // namespace platform::socketio
