#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/synchronized.h"
#include "recorder/diagnostics/ov_developer_log_tier.h"

namespace kestrix {

// Where developer lines go: one entry per line, with the subsystem and the category (the tier's raw value).
class DeveloperLogSink {
 public:
  virtual ~DeveloperLogSink() = default;
  virtual void write(std::string_view subsystem, std::string_view category, std::string_view line) = 0;
};

// The journal of the system (journald), at the notice level.
std::shared_ptr<DeveloperLogSink> makeJournalDeveloperLogSink();

// Diagnostic lines of the recorder, tagged with a tier; only lines of the tiers switched on are written. A
// line reads "<thread marker><tier prefix> <message>", the marker telling the main thread ("🔴 [UI]") from
// others
// ("🔵 [BG]"). Thread-safe: the tier list and the sink are each read and replaced whole under their own lock; the
// sink is called outside it.
class OVDeveloperLogger {
 public:
  explicit OVDeveloperLogger(std::shared_ptr<DeveloperLogSink> sink,
                             std::string subsystem = "com.kelvane.Kestrix");

  // The one logger of the process, writing to the journal; created on first use.
  static OVDeveloperLogger& log();

  std::vector<OVDeveloperLogTier> developerTiers() const;
  void setDeveloperTiers(std::vector<OVDeveloperLogTier> tiers);
  bool isEnabled(OVDeveloperLogTier tier) const;

  // Replaces the sink (tests capture lines this way).
  void setSink(std::shared_ptr<DeveloperLogSink> sink);

  void log(OVDeveloperLogTier tier, std::string_view message);

  // The thread whose lines carry the main-thread marker: the thread that started the process, unless the
  // program names its main-loop thread here.
  static void setMainThread();

 private:
  orvanta::Synchronized<std::shared_ptr<DeveloperLogSink>> sink_;
  orvanta::Synchronized<std::vector<OVDeveloperLogTier>> developerTiers_;
  const std::string subsystem_;
};

}  // namespace kestrix
