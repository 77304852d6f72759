#include "recorder/diagnostics/system_log.h"

#include <mutex>

namespace kestrix {
namespace {

struct SharedSink {
  std::mutex lock;
  std::shared_ptr<DeveloperLogSink> sink;
};

SharedSink& shared() {
  static auto* sink = new SharedSink{{}, makeJournalDeveloperLogSink()};
  return *sink;
}

}  // namespace

void SystemLog::write(std::string_view line) {
  std::shared_ptr<DeveloperLogSink> sink;
  {
    std::lock_guard<std::mutex> guard(shared().lock);
    sink = shared().sink;
  }
  sink->write("com.kelvane.Kestrix", "default", line);
}

void SystemLog::setSink(std::shared_ptr<DeveloperLogSink> sink) {
  std::lock_guard<std::mutex> guard(shared().lock);
  shared().sink = sink ? std::move(sink) : makeJournalDeveloperLogSink();
}

}  // namespace kestrix
