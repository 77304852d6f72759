#pragma once

// Test delegates of the permission, curtain, clipboard and laser-pointer channels: each call is recorded as a
// short text, so a table of cases can say what a message must produce.

#include <atomic>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "client/transport/channels/clipboard_channel_delegate.h"
#include "client/transport/channels/laser_pointer_channel_delegate.h"
#include "client/transport/channels/permission_grants_channel_delegate.h"
#include "client/transport/channels/permission_request_delegate.h"
#include "client/transport/channels/privacy_curtain_delegate.h"
#include "tests/support/log_capture.h"

namespace orvanta::test {

// Log entries arrive a little after their log call: this logs a marker and waits for it, so every line logged
// before it has arrived in `log` too.
inline bool settle(const LogCapture& log) {
  static std::atomic<int> counter{0};
  const std::string marker = "settle " + std::to_string(counter.fetch_add(1));
  Logging::shared().logger().info("test", marker);
  return log.waitFor("test", marker);
}

class RecordingChannelDelegates final : public PermissionRequestDelegate,
                                        public PermissionGrantsChannelDelegate,
                                        public PrivacyCurtainDelegate,
                                        public ClipboardChannelDelegate,
                                        public LaserPointerChannelDelegate {
 public:
  static std::string text(const PermissionRequest& request) {
    return request.id + "|" + request.name + "|" + std::string(rawValue(request.privilege));
  }

  void handlePermissionRequested(PermissionRequest request) override {
    add("requested:" + text(request), request);
  }
  void permissionRequestRemoved(std::string connectionId,
                                std::optional<PermissionPrivilege> privilege) override {
    add("removed:" + connectionId + "|" + (privilege ? std::string(rawValue(*privilege)) : "any"));
  }
  void didApprovePermissionRequest(PermissionRequest request) override {
    add("approved:" + text(request), request);
  }
  void approvedRequestRemoved(std::string identifier) override { add("revoked:" + identifier); }
  void setRequestor(std::string name) override { add("requestor:" + name); }
  void showPrivacyCurtain() override { add("show"); }
  void hidePrivacyCurtain() override { add("hide"); }
  void setRemoteClipboardEnabled(bool enabled) override { add(enabled ? "clipboard:on" : "clipboard:off"); }
  void movePointer(double x, double y) override { add("move" + point(x, y)); }
  void pulsePointer(double x, double y) override { add("pulse" + point(x, y)); }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<PermissionRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    requests_.clear();
  }

 private:
  static std::string point(double x, double y) {
    std::ostringstream out;
    out << "(" << x << "," << y << ")";
    return out.str();
  }
  void add(std::string call, std::optional<PermissionRequest> request = std::nullopt) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (request)
      requests_.push_back(std::move(*request));
  }

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<PermissionRequest> requests_;
};

}  // namespace orvanta::test
