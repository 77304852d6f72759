#include "recorder/diagnostics/system_log.h"

#include "base/synchronized.h"

namespace kestrix {
namespace {

orvanta::Synchronized<std::shared_ptr<DeveloperLogSink>>& shared() {
  static auto* sink =
      new orvanta::Synchronized<std::shared_ptr<DeveloperLogSink>>(makeJournalDeveloperLogSink());
  return *sink;
}

}  // namespace

void SystemLog::write(std::string_view line) {
  shared().get()->write("com.kelvane.Kestrix", "default", line);
}

void SystemLog::setSink(std::shared_ptr<DeveloperLogSink> sink) {
  shared().set(sink ? std::move(sink) : makeJournalDeveloperLogSink());
}

}  // namespace kestrix
