#include "client/framework/system/cpu_load_sampler.h"

#include <string>
#include <vector>

#include "client/framework/text/text_fields.h"

namespace orvanta::system_facts {

std::optional<CpuTicks> parseProcStat(std::string_view text) {
  for (auto line : splitLines(text)) {
    auto fields = splitFields(line);
    if (fields.empty() || fields[0] != "cpu")
      continue;
    if (fields.size() < 5)
      return std::nullopt;
    try {
      // Order in the file: user nice system idle ...
      CpuTicks ticks;
      ticks.user = std::stod(std::string(fields[1]));
      ticks.nice = std::stod(std::string(fields[2]));
      ticks.system = std::stod(std::string(fields[3]));
      ticks.idle = std::stod(std::string(fields[4]));
      return ticks;
    } catch (...) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

CpuLoadSampler::CpuLoadSampler(Source source) : source_(std::move(source)) {}

int CpuLoadSampler::usage() {
  std::lock_guard lock(mutex_);
  if (previous_.user == 0 && previous_.system == 0) {
    if (auto first = source_())
      previous_ = *first;
  }
  auto sample = source_();
  if (!sample)
    return 0;
  if (sample->user < previous_.user || sample->system < previous_.system || sample->idle < previous_.idle) {
    previous_ = *sample;
    return 0;
  }
  const double used = (sample->user - previous_.user) + (sample->system - previous_.system);
  const double total = used + (sample->idle - previous_.idle);
  previous_ = *sample;
  if (total == 0)
    return 0;
  return static_cast<int>(used / total * 100);
}

}  // namespace orvanta::system_facts
