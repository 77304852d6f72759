// The report of past sessions as another tool may have left it in the user's settings: every stored record
// goes through the pruning of the next write, and every text through the timestamp reader.
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "client/control/application/execution_status.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::text(data, size));
  const auto now = std::chrono::system_clock::from_time_t(1797422400);
  if (auto time = ExecutionStatus::parseTimestamp(text)) {
    // What is read is a moment that writes back to the same second when it was written in the plain form.
    if (text.size() == 20 && text.back() == 'Z')
      fuzz::check(ExecutionStatus::parseTimestamp(ExecutionStatus::formatTimestamp(*time)) == time,
                  "a plain timestamp reads back");
  }
  const auto report = nlohmann::json::parse(text, nullptr, false);
  if (report.is_discarded())
    return 0;
  const auto kept = ExecutionStatus::pruned(report, now);
  fuzz::check(kept.is_object(), "the pruned report is a dictionary");
  fuzz::check(kept.size() <= (report.is_object() ? report.size() : 0), "pruning only removes records");
  for (const auto& [key, record] : kept.items())
    fuzz::check(record.is_object() && record.contains("last_activity_ts"), "kept records have a time");
  return 0;
}
