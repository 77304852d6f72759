#pragma once

#include <memory>
#include <string_view>

#include "recorder/diagnostics/ov_developer_logger.h"

namespace kestrix {

// Lines that are always written, whatever the developer tiers: failures of guarded work and notifications the
// recorder does not know. They go to the journal unless a test replaces the sink.
class SystemLog {
 public:
  static void write(std::string_view line);
  // An empty sink restores the journal.
  static void setSink(std::shared_ptr<DeveloperLogSink> sink);
};

}  // namespace kestrix
