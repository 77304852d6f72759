#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/service/tarsel_socket_service.h"

namespace tarsel {

// Records what the agent loop asks of its socket, as one text per call ("start", "handshake <signature>",
// "keepalive", "pubkey <key> <id>", ...), and lets a test set the connection's status.
class FakeTarselSocketService final : public TarselSocketService {
 public:
  void setEventDelegate(std::weak_ptr<TarselSocketEventDelegate> delegate) override {
    std::lock_guard guard(mutex_);
    eventDelegate_ = std::move(delegate);
  }
  void setDelegate(std::weak_ptr<TarselSocketServiceDelegate> delegate) override {
    std::lock_guard guard(mutex_);
    delegate_ = std::move(delegate);
  }
  void setResetWhenConnectingIndefinitely(std::optional<int> seconds) override {
    record("reset " + (seconds ? std::to_string(*seconds) : std::string("none")));
  }
  void start() override { record("start"); }
  bool reopenTransport() override {
    record("reopen");
    std::lock_guard guard(mutex_);
    return status_.has_value();
  }
  std::optional<platform::socketio::SocketIoStatus> socketStatus() const override {
    std::lock_guard guard(mutex_);
    return status_;
  }
  void emitHandshake(const std::string& deviceSignature) override { record("handshake " + deviceSignature); }
  void emitKeepAlive() override { record("keepalive"); }
  void emitChallengeSetPubkey(const std::string& publicKey, const std::string& apConnectionId) override {
    record("pubkey " + publicKey + " " + apConnectionId);
  }
  void emitAuthValidation(const Json&, int code) override {
    record("auth-validation " + std::to_string(code));
  }
  void emitAttendedConsent(AttendedConsentStatus status) override {
    record("attended-consent " + std::string(rawValue(status)));
  }
  void emitConnectionCheckResponse(const Json&) override { record("connection-check-response"); }
  void handleSetField(const Json&) override { record("set_field"); }
  void sendWake(const Json&) override { record("send_wake"); }

  void setStatus(std::optional<platform::socketio::SocketIoStatus> status) {
    std::lock_guard guard(mutex_);
    status_ = status;
  }
  std::vector<std::string> calls() const {
    std::lock_guard guard(mutex_);
    return calls_;
  }
  std::size_t count(const std::string& call) const {
    std::lock_guard guard(mutex_);
    std::size_t n = 0;
    for (const auto& c : calls_)
      n += c == call;
    return n;
  }
  std::shared_ptr<TarselSocketEventDelegate> eventDelegate() const {
    std::lock_guard guard(mutex_);
    return eventDelegate_.lock();
  }
  std::shared_ptr<TarselSocketServiceDelegate> delegate() const {
    std::lock_guard guard(mutex_);
    return delegate_.lock();
  }

 private:
  void record(std::string call) {
    std::lock_guard guard(mutex_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::optional<platform::socketio::SocketIoStatus> status_;
  std::weak_ptr<TarselSocketEventDelegate> eventDelegate_;
  std::weak_ptr<TarselSocketServiceDelegate> delegate_;
};

}  // namespace tarsel
