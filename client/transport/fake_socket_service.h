#pragma once

#include <atomic>
// A fake SocketService for unit tests: records the emits with their wire items and keeps their completions
// for the test to answer, keeps the handlers registered through `on` and lets the test deliver events to
// them. Work posted to the socket queue runs at once on the caller's thread unless the test holds it.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/framework/services/service_base.h"
#include "client/transport/channels/channel_routing.h"
#include "client/transport/channels/socket_service.h"
#include "client/transport/socket_event_delegate.h"

namespace orvanta {

class FakeSocketService : public ServiceBase, public SocketService {
 public:
  using Json = platform::socketio::Json;

  struct Emitted {
    std::string event;
    Json items;  // as they go on the wire
    double timeout = 0;
    SocketCompletion completion;
  };

  // ---- the code under test's side

  void setDelegate(std::weak_ptr<SocketServiceDelegate>) override {}
  void start() override { ++startCalls; }
  void disconnectSocket() override {}
  void reconnectEngine() override { ++reconnectEngineCalls; }
  void setResetStalledMode(ResetStalledMode) override {}
  void setResetChildConnectMode(ResetChildConnectTimeoutMode) override {}
  void setReconnectToken(std::optional<std::string> token) override { reconnectToken_ = std::move(token); }
  std::optional<std::string> reconnectToken() const override { return reconnectToken_; }
  std::optional<std::string> clientId() const override { return std::nullopt; }
  void setDeviceCerts(std::optional<std::vector<std::string>>) override {}
  std::string statusDescription() const override { return "fake"; }

  void performOnSocketQueue(std::function<void()> work) override {
    if (!manager)
      return;
    if (holdQueue) {
      std::lock_guard lock(mutex_);
      queued_.push_back(std::move(work));
      return;
    }
    work();
  }
  bool hasSocketManager() const override { return manager; }
  std::string wsSessionId() const override { return sessionId; }

  void emitChildSubscribe(const std::string& channel, double timeout, SocketCompletion completion) override {
    record("child-subscribe", Json::array({channel}), timeout, std::move(completion));
  }
  void emitRequestSet(const std::string& channel, CustomData data, SocketCompletion completion) override {
    record("request-set", Json::array({channel, std::move(data).socketForm()}), 2, std::move(completion));
  }
  void emitCommand(const std::string& channel,
                   const std::string& command,
                   Json arguments,
                   SocketCompletion completion) override {
    record("command", Json::array({channel, command, std::move(arguments)}), 2, std::move(completion));
  }
  void emitFetch(const std::string& channel,
                 int64_t value,
                 SocketCompletion completion,
                 double timeout) override {
    record("fetch", Json::array({channel, value}), timeout > 0 ? timeout : 2, std::move(completion));
  }
  void emitRaw(const std::string& event,
               const std::string& channel,
               Json list,
               SocketCompletion completion) override {
    record(event, Json::array({channel, std::move(list)}), 2, std::move(completion));
  }

  bool hasSocket() const override { return socket; }
  std::size_t unsentBytes() const override { return unsent; }
  void removeAllSocketHandlers() override {
    std::lock_guard lock(mutex_);
    ++removeAllCalls;
    handlers_.clear();
  }
  void registerHandlers() override {
    std::lock_guard lock(mutex_);
    ++registerHandlersCalls;
  }
  std::optional<platform::socketio::SocketIoHandlerId> on(
      ServerEvent event,
      platform::socketio::SocketEventHandler handler) override {
    if (!socket)
      return std::nullopt;
    std::lock_guard lock(mutex_);
    handlers_.push_back({nextId_, std::string(wireName(event)), std::move(handler)});
    return nextId_++;
  }
  void routeChannelEvent(ServerEvent event,
                         const Json& data,
                         const platform::socketio::SocketAckEmitter& ack) override {
    std::shared_ptr<SocketEventDelegate> delegate;
    {
      std::lock_guard lock(mutex_);
      delegate = eventDelegate_;
    }
    if (!delegate)
      return;
    if (auto channel = channelForEvent(delegate->channels(), data))
      channel->handleEvent(std::string(wireName(event)), data, ack);
  }
  void setEventDelegate(std::shared_ptr<SocketEventDelegate> delegate) override {
    std::lock_guard lock(mutex_);
    eventDelegate_ = std::move(delegate);
  }

  // ---- the test's side

  bool manager = true;
  bool socket = true;
  std::atomic<std::size_t> unsent{0};  // what the connection holds unwritten
  bool holdQueue = false;
  std::string sessionId = "ws-test";
  int startCalls = 0;
  int reconnectEngineCalls = 0;
  int removeAllCalls = 0;
  int registerHandlersCalls = 0;

  std::vector<Emitted> emitted() const {
    std::lock_guard lock(mutex_);
    return emitted_;
  }
  // The items of emit number `index` themselves, moved out of the record (which keeps null): for a test that
  // checks that values reached the socket without being copied on the way.
  Json takeItems(std::size_t index) {
    std::lock_guard lock(mutex_);
    return index < emitted_.size() ? std::move(emitted_[index].items) : Json();
  }
  void clearEmitted() {
    std::lock_guard lock(mutex_);
    emitted_.clear();
  }
  // Runs the work held back while `holdQueue` was set, in order.
  void runQueued() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      work.swap(queued_);
    }
    for (auto& task : work)
      task();
  }
  // The wire names of the registered handlers, in registration order.
  std::vector<std::string> handlerEvents() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> events;
    for (const auto& handler : handlers_)
      events.push_back(handler.event);
    return events;
  }
  // Delivers a server event to the handlers registered for it.
  void deliver(const std::string& event, const Json& items, platform::socketio::SocketAckEmitter ack = {}) {
    std::vector<platform::socketio::SocketEventHandler> matching;
    {
      std::lock_guard lock(mutex_);
      for (const auto& handler : handlers_)
        if (handler.event == event)
          matching.push_back(handler.handler);
    }
    for (const auto& handler : matching)
      handler(items, ack);
  }
  std::shared_ptr<SocketEventDelegate> eventDelegate() const {
    std::lock_guard lock(mutex_);
    return eventDelegate_;
  }

 private:
  struct Handler {
    platform::socketio::SocketIoHandlerId id;
    std::string event;
    platform::socketio::SocketEventHandler handler;
  };

  void record(std::string event, Json items, double timeout, SocketCompletion completion) {
    if (!socket)
      return;
    std::lock_guard lock(mutex_);
    emitted_.push_back({std::move(event), std::move(items), timeout, std::move(completion)});
  }

  mutable std::mutex mutex_;
  std::vector<Emitted> emitted_;
  std::vector<std::function<void()>> queued_;
  std::vector<Handler> handlers_;
  platform::socketio::SocketIoHandlerId nextId_ = 1;
  std::shared_ptr<SocketEventDelegate> eventDelegate_;
  std::optional<std::string> reconnectToken_;
};

}  // namespace orvanta
