#include "agent/service/wake_jobs.h"

#include <cstdio>
#include <utility>

#include "base/hex.h"
#include "client/logging/logging.h"

namespace tarsel {
namespace {

std::string macKey(const OVAwake::MacAddress& mac) {
  std::string key;
  for (auto byte : mac) {
    if (!key.empty())
      key.push_back(':');
    orvanta::appendHexByte(key, byte);
  }
  return key;
}

void warn(const std::string& line) {
  orvanta::Logging::shared().logger().warning(WakeJobs::kComponent, line);
}

}  // namespace

WakeJobs::WakeJobs(Options options) : options_(std::move(options)) {
  if (!options_.scheduler)
    options_.scheduler = orvanta::Scheduler::system();
  if (!options_.inLocalSubnet)
    options_.inLocalSubnet = &OVAwake::inLocalSubnet;
}

WakeJobs::~WakeJobs() {
  std::map<std::string, std::shared_ptr<Job>> jobs;
  {
    std::lock_guard guard(mutex_);
    jobs = std::move(jobs_);
  }
  for (auto& [key, job] : jobs)
    job->timer->cancel();
}

void WakeJobs::print(std::string_view line) const {
  if (options_.print) {
    options_.print(line);
    return;
  }
  std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stdout);
}

bool WakeJobs::request(const std::string& macAddress, const std::string& localIp) {
  auto mac = OVAwake::parseMac(macAddress);
  if (!mac) {
    warn("send_wake refused: the hardware address is not six groups of hex digits");
    return false;
  }
  if (!options_.inLocalSubnet(localIp)) {
    warn("send_wake refused: " + localIp + " is not in a subnet of this machine");
    return false;
  }
  const std::string key = macKey(*mac);
  auto job = std::make_shared<Job>();
  job->target = localIp;
  {
    std::lock_guard guard(mutex_);
    if (jobs_.count(key)) {
      warn("send_wake refused: a wake of " + key + " is under way");
      return false;
    }
    if (jobs_.size() >= options_.settings.maxJobs) {
      warn("send_wake refused: " + std::to_string(jobs_.size()) + " wakes are under way");
      return false;
    }
    jobs_[key] = job;
  }
  const auto& settings = options_.settings;
  // Errors of the magic packets are not reported to the service.
  for (const auto& address : {localIp, settings.broadcastAddress}) {
    if (auto error = OVAwake::wake({*mac, address, settings.magicPacketPort}))
      print("Magic packet to " + address + " failed: " + error->reason);
  }
  std::weak_ptr<WakeJobs> weak = weak_from_this();
  auto timer = orvanta::RepeatingTimer::start(
      options_.scheduler, std::chrono::duration_cast<orvanta::Scheduler::Duration>(settings.sendInterval),
      [weak, key] {
        if (auto self = weak.lock())
          self->tick(key);
      });
  std::lock_guard guard(mutex_);
  job->timer = std::move(timer);
  return true;
}

void WakeJobs::tick(const std::string& key) {
  std::shared_ptr<Job> job;
  std::shared_ptr<orvanta::RepeatingTimer> timer;
  bool last = false;
  {
    std::lock_guard guard(mutex_);
    auto found = jobs_.find(key);
    if (found == jobs_.end())
      return;
    job = found->second;
    timer = job->timer;
    last = ++job->sent >= options_.settings.sendCount;
    if (last)
      jobs_.erase(found);
  }
  const auto& settings = options_.settings;
  if (auto error = OVAwake::sendDatagram(job->target, settings.wakeStringPort, settings.wakeString))
    print("ERROR! Error when data (Type: Data) sending. NWError: \n " + *error);
  else
    print("Data was sent to UDP");
  if (last && timer)
    timer->cancel();
}

std::size_t WakeJobs::activeJobs() const {
  std::lock_guard guard(mutex_);
  return jobs_.size();
}

}  // namespace tarsel
