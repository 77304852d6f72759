#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

namespace orvanta::system_facts {

// Host processor ticks, as the first line of /proc/stat gives them.
struct CpuTicks {
  double user = 0;
  double system = 0;
  double idle = 0;
  double nice = 0;
};

std::optional<CpuTicks> parseProcStat(std::string_view text);

// The machine-load sampler behind SystemUtilities::cpuUsage, with its source of samples injected.
class CpuLoadSampler final {
 public:
  using Source = std::function<std::optional<CpuTicks>()>;
  explicit CpuLoadSampler(Source source);
  int usage();

 private:
  Source source_;
  std::mutex mutex_;
  CpuTicks previous_;
};

}  // namespace orvanta::system_facts
