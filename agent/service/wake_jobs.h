#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "agent/service/ov_awake.h"
#include "base/repeating_timer.h"
#include "base/scheduler.h"

namespace tarsel {

// The wake text agents send each other: 19 ASCII characters, the same in every agent that must wake another.
inline constexpr std::string_view kDefaultWakeString = "OrvantaTarselWake01";

// Where wake requests go and how often. Addresses and ports are settings so tests stay on loopback.
struct WakeSettings {
  std::string wakeString = std::string(kDefaultWakeString);
  std::string broadcastAddress = "255.255.255.255";
  uint16_t magicPacketPort = 9;
  uint16_t wakeStringPort = 60123;
  int sendCount = 30;
  std::chrono::duration<double> sendInterval{5.0};
  std::size_t maxJobs = 4;
};

// The service's "send_wake" requests: for each, two magic packets (to the target and to the broadcast
// address), then the wake string to the target every 5 s, 30 times. A request runs only for a hardware
// address of six groups of one or two hex digits and a target in one of our own subnets, one job per address
// and at most four at once; anything else is a log line, so the service cannot make the agent flood a
// network. Every member may be called from any thread; the sends run on the scheduler's thread.
class WakeJobs final : public std::enable_shared_from_this<WakeJobs> {
 public:
  static constexpr std::string_view kComponent = "WakeOnLan";

  struct Options {
    WakeSettings settings;
    std::shared_ptr<orvanta::Scheduler> scheduler;
    std::function<bool(const std::string& address)> inLocalSubnet = &OVAwake::inLocalSubnet;
    // The sender's own lines (standard output by default).
    std::function<void(std::string_view)> print;
  };

  explicit WakeJobs(Options options);
  ~WakeJobs();
  WakeJobs(const WakeJobs&) = delete;
  WakeJobs& operator=(const WakeJobs&) = delete;

  // False (and logged) when the request is refused.
  bool request(const std::string& macAddress, const std::string& localIp);
  std::size_t activeJobs() const;

 private:
  struct Job {
    std::string target;
    int sent = 0;
    std::shared_ptr<orvanta::RepeatingTimer> timer;
  };
  void tick(const std::string& key);
  void print(std::string_view line) const;

  Options options_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Job>> jobs_;
};

}  // namespace tarsel
