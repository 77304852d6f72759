#include "recorder/diagnostics/ov_developer_logger.h"

#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace kestrix {
namespace {

// Set during static initialisation, which runs on the thread that starts the process.
std::thread::id& mainThreadId() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}
[[maybe_unused]] const std::thread::id kCapturedAtStart = mainThreadId();

std::mutex& mainThreadLock() {
  static std::mutex lock;
  return lock;
}

bool onMainThread() {
  std::lock_guard<std::mutex> guard(mainThreadLock());
  return mainThreadId() == std::this_thread::get_id();
}

class JournalSink final : public DeveloperLogSink {
 public:
  void write(std::string_view subsystem, std::string_view category, std::string_view line) override {
    std::string message = "MESSAGE=";
    message.append(line);
    std::string priority = "PRIORITY=" + std::to_string(LOG_NOTICE);
    std::string identifier = "SYSLOG_IDENTIFIER=";
    identifier.append(subsystem);
    std::string component = "COMPONENT=";
    component.append(category);
    iovec fields[] = {
        {message.data(), message.size()},
        {priority.data(), priority.size()},
        {identifier.data(), identifier.size()},
        {component.data(), component.size()},
    };
    sd_journal_sendv(fields, 4);
  }
};

}  // namespace

std::shared_ptr<DeveloperLogSink> makeJournalDeveloperLogSink() {
  return std::make_shared<JournalSink>();
}

OVDeveloperLogger::OVDeveloperLogger(std::shared_ptr<DeveloperLogSink> sink, std::string subsystem)
    : sink_(std::move(sink)), subsystem_(std::move(subsystem)) {}

namespace {

bool contains(const std::vector<OVDeveloperLogTier>& tiers, OVDeveloperLogTier tier) {
  return std::find(tiers.begin(), tiers.end(), tier) != tiers.end();
}

}  // namespace

OVDeveloperLogger& OVDeveloperLogger::log() {
  // Never destroyed: lines may still be written from other threads while the process ends.
  static auto* shared = new OVDeveloperLogger(makeJournalDeveloperLogSink());
  return *shared;
}

std::vector<OVDeveloperLogTier> OVDeveloperLogger::developerTiers() const {
  return developerTiers_.get();
}

void OVDeveloperLogger::setDeveloperTiers(std::vector<OVDeveloperLogTier> tiers) {
  developerTiers_.set(std::move(tiers));
}

bool OVDeveloperLogger::isEnabled(OVDeveloperLogTier tier) const {
  return contains(developerTiers_.get(), tier);
}

void OVDeveloperLogger::setSink(std::shared_ptr<DeveloperLogSink> sink) {
  sink_.set(std::move(sink));
}

void OVDeveloperLogger::log(OVDeveloperLogTier tier, std::string_view message) {
  if (!isEnabled(tier))
    return;
  auto sink = sink_.get();
  if (!sink)
    return;
  std::string line = onMainThread() ? "\xF0\x9F\x94\xB4 [UI]" : "\xF0\x9F\x94\xB5 [BG]";
  line.append(linePrefix(tier));
  line.push_back(' ');
  line.append(message);
  sink->write(subsystem_, rawValue(tier), line);
}

void OVDeveloperLogger::setMainThread() {
  std::lock_guard<std::mutex> guard(mainThreadLock());
  mainThreadId() = std::this_thread::get_id();
}

}  // namespace kestrix
