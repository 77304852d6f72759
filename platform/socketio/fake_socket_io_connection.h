#pragma once

// A fake SocketIoConnection for unit tests: records what the code under test sends and lets the test play the
// server and the transport (events with or without acknowledgement, answers to acknowledged emits, status
// changes). Handlers and callbacks run inline on the thread that drives the fake, outside any lock.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/socketio/socket_io_connection.h"

namespace platform::socketio {

class FakeSocketIoConnection final : public SocketIoConnection {
 public:
  struct Emitted {
    std::string event;
    Json items;
    // Set for an emit that asked for an acknowledgement.
    std::optional<std::chrono::duration<double>> ackTimeout;
  };

  // ---- the code under test's side

  void connect(std::optional<Json> auth = std::nullopt) override {
    std::lock_guard lock(mutex_);
    ++connectCalls_;
    auth_ = std::move(auth);
  }
  void disconnect() override {
    std::lock_guard lock(mutex_);
    ++disconnectCalls_;
  }
  void reconnect() override {
    std::lock_guard lock(mutex_);
    ++reconnectCalls_;
  }

  SocketIoHandlerId on(std::string event, SocketEventHandler handler) override {
    std::lock_guard lock(mutex_);
    handlers_.push_back({nextId_, std::move(event), std::move(handler), {}});
    return nextId_++;
  }
  SocketIoHandlerId onAny(SocketAnyEventHandler handler) override {
    std::lock_guard lock(mutex_);
    handlers_.push_back({nextId_, {}, {}, std::move(handler)});
    return nextId_++;
  }
  void off(SocketIoHandlerId id) override {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
  }
  void removeAllHandlers() override {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }

  // As the real client: not connected, nothing goes out, "error" says so and the callbacks learn it.
  void emit(std::string event, Json items = Json::array(), SocketEmitCallback sent = {}) override {
    const bool connected = record(std::move(event), std::move(items), std::nullopt, {});
    if (!connected)
      injectEvent("error", Json::array({"Tried emitting when not connected"}));
    if (sent)
      sent(connected);
  }
  void emitWithAck(std::string event,
                   Json items,
                   std::chrono::duration<double> timeout,
                   SocketAckCallback callback) override {
    if (record(std::move(event), std::move(items), timeout, callback))
      return;
    injectEvent("error", Json::array({"Tried emitting when not connected"}));
    if (callback)
      callback(SocketAckResult::noAnswer(SocketAckOutcome::notSent));
  }

  SocketIoStatus status() const override {
    std::lock_guard lock(mutex_);
    return status_;
  }
  std::string sid() const override {
    std::lock_guard lock(mutex_);
    return status_ == SocketIoStatus::connected ? sid_ : std::string();
  }
  std::string transport() const override {
    std::lock_guard lock(mutex_);
    return status_ == SocketIoStatus::connected ? transport_ : std::string();
  }

  // ---- the test's side

  std::vector<Emitted> emitted() const {
    std::lock_guard lock(mutex_);
    std::vector<Emitted> out;
    for (const auto& sent : sent_)
      out.push_back(sent.emitted);
    return out;
  }
  // The items of emit number `index` themselves, moved out of the record (which keeps null): for a test that
  // checks that values reached the connection without being copied on the way.
  Json takeItems(size_t index) {
    std::lock_guard lock(mutex_);
    return index < sent_.size() ? std::move(sent_[index].emitted.items) : Json();
  }
  int connectCalls() const {
    std::lock_guard lock(mutex_);
    return connectCalls_;
  }
  int disconnectCalls() const {
    std::lock_guard lock(mutex_);
    return disconnectCalls_;
  }
  int reconnectCalls() const {
    std::lock_guard lock(mutex_);
    return reconnectCalls_;
  }
  std::optional<Json> connectAuth() const {
    std::lock_guard lock(mutex_);
    return auth_;
  }

  // Changes the status and reports it as the real client does ("statusChange" [raw, name]).
  void setStatus(SocketIoStatus status, std::string sid = "fake-sid", std::string transport = "websocket") {
    {
      std::lock_guard lock(mutex_);
      if (status_ == status)
        return;
      status_ = status;
      sid_ = std::move(sid);
      transport_ = std::move(transport);
    }
    injectEvent("statusChange", Json::array({static_cast<int>(status), socketIoStatusName(status)}));
  }
  // The client's "connect" event after the status change to connected.
  void simulateConnected(const std::string& nsp = "/", const std::string& sid = "fake-sid") {
    setStatus(SocketIoStatus::connected, sid);
    injectEvent("connect", Json::array({nsp, Json{{"sid", sid}}}));
  }

  // Delivers an event to the handlers (every-event handlers first). With `wantsAck` the handlers get an
  // acknowledgement emitter; the return value is what they answered, if they did.
  std::optional<Json> injectEvent(const std::string& event, const Json& items, bool wantsAck = false) {
    std::vector<Handler> matching;
    {
      std::lock_guard lock(mutex_);
      for (const auto& h : handlers_)
        if (h.any)
          matching.push_back(h);
      for (const auto& h : handlers_)
        if (!h.any && h.event == event)
          matching.push_back(h);
    }
    auto answer = std::make_shared<std::optional<Json>>();
    SocketAckEmitter ack([answer](Json items) { *answer = std::move(items); }, wantsAck);
    for (const auto& h : matching) {
      if (h.any)
        h.any(event, items);
      else
        h.handler(items, ack);
    }
    return *answer;
  }

  // Completes the acknowledged emit number `index` (counted over all emits) with the peer's answer, or with
  // a time-out; false when it asked for none or was completed before.
  bool answerAck(size_t index, Json items) {
    return completeAck(index, {SocketAckOutcome::answered, std::move(items)});
  }
  bool timeOutAck(size_t index) {
    return completeAck(index, SocketAckResult::noAnswer(SocketAckOutcome::timedOut));
  }

 private:
  struct Handler {
    SocketIoHandlerId id;
    std::string event;
    SocketEventHandler handler;
    SocketAnyEventHandler any;
  };
  struct Sent {
    Emitted emitted;
    SocketAckCallback callback;
  };

  // Records an emit that goes out; false (nothing recorded) when not connected.
  bool record(std::string event,
              Json items,
              std::optional<std::chrono::duration<double>> timeout,
              SocketAckCallback callback) {
    std::lock_guard lock(mutex_);
    if (status_ != SocketIoStatus::connected)
      return false;
    if (!items.is_array())
      items = Json::array({std::move(items)});
    sent_.push_back({{std::move(event), std::move(items), timeout}, std::move(callback)});
    return true;
  }

  bool completeAck(size_t index, SocketAckResult result) {
    SocketAckCallback callback;
    {
      std::lock_guard lock(mutex_);
      auto& sent = sent_.at(index);
      if (!sent.emitted.ackTimeout || !sent.callback)
        return false;
      callback = std::move(sent.callback);
      sent.callback = nullptr;
    }
    callback(result);
    return true;
  }

  mutable std::mutex mutex_;
  std::vector<Handler> handlers_;
  SocketIoHandlerId nextId_ = 1;
  std::vector<Sent> sent_;
  SocketIoStatus status_ = SocketIoStatus::notConnected;
  std::string sid_;
  std::string transport_;
  std::optional<Json> auth_;
  int connectCalls_ = 0;
  int disconnectCalls_ = 0;
  int reconnectCalls_ = 0;
};

}  // namespace platform::socketio
