#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/synchronized.h"
#include "base/thread_dispatch_queue.h"
#include "client/framework/screens/ov_screen.h"
#include "client/framework/system/system_utilities.h"
#include "client/transport/channels/channel.h"

namespace orvanta {

// What the system information tells the technicians about this machine.
struct SystemFacts {
  OperatingSystemVersion os;
  std::string computerName;
  std::string model;
  std::string processor;
  int cpuCount = 1;
  uint64_t memoryTotalBytes = 0;
  int64_t memoryFreeMB = 0;
  std::vector<OVScreen> screens;
  std::string language;  // a locale identifier, "de_DE"
  bool isAdmin = false;
  std::string networkType;  // empty: no primary interface
  std::string storage;
  std::optional<std::string> appShortVersion;
  std::optional<std::string> appBuildVersion;

  // Read from the machine (files, the display list, the build).
  static SystemFacts current();
};

// Tells the technicians what machine the client runs on: published a second after every subscription answer
// and whenever the transport loop first sets up the stream's transport. Receives nothing.
class SystemChannel final : public Channel, public std::enable_shared_from_this<SystemChannel> {
 public:
  static constexpr std::string_view className = "SystemChannel";
  static constexpr double kSendDelaySeconds = 1.0;

  explicit SystemChannel(std::weak_ptr<ServiceProvider> services);

  // Schedules `sendSystemInformation` `kSendDelaySeconds` later on the channel's queue.
  void childSubscribeHandler(const Json& data) override;
  // Builds the message from the machine's facts and publishes it (source "test", no key).
  void sendSystemInformation();

  // The proxy in use as "host:port", empty without one. Set by the transport loop; sends nothing.
  std::string proxyInfo() const { return proxyInfo_.get(); }
  void setProxyInfo(std::string proxyInfo) { proxyInfo_.set(std::move(proxyInfo)); }

  // Where the delayed send waits and runs (its scheduler gives the delay); tests give one on a manual
  // scheduler.
  void setQueue(std::shared_ptr<ThreadDispatchQueue> queue) { queue_.set(std::move(queue)); }

  // The message's value: the twelve entries always present, then the network, proxy and storage entries
  // that apply, then the build and application version when the version text names a build.
  static Json systemInformation(const SystemFacts& facts, const std::string& proxyInfo);
  // One "<w>x<h>(<x>, <y>, <w>, <h>), <scale %>%;" entry per display, joined by one space.
  static std::string displayInfo(const std::vector<OVScreen>& screens);
  // The text between "(Build " and the next ")", when both are there.
  static std::optional<std::string> buildFromVersionText(std::string_view text);

 private:
  Synchronized<std::string> proxyInfo_;
  Synchronized<std::shared_ptr<ThreadDispatchQueue>> queue_;
};

}  // namespace orvanta
