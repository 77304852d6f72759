#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/scheduler.h"
#include "client/logging/applogger/adjustable_output.h"
#include "client/logging/applogger/log_entry.h"
#include "client/logging/applogger/logger_delegate.h"

namespace tarsel {

class TheStorageService;

// One uploaded log line: "ts" (milliseconds since 1970, fraction cut off), "message", "order" (a counter of
// the process, from 0) and "wsUID" (the socket's connection id, "noWS" without one).
struct TLLogMessage {
  nlohmann::json data;
  TLLogMessage(std::string message, orvanta::LogTimestamp timestamp, int64_t order, std::string wsUID);
};

// The logger's output "Upload": while "uploadLog" is exactly "true", each entry becomes one line "[<seconds>]
// [<component>][<level letter>] <message>" (line feeds as blanks, the stored group key masked) and is queued;
// every 5 s the queued lines go to the back end in one upload, followed by the lines of uploads that failed.
// Lines of a failed upload are sent again in the next cycle, after the newer ones. At most `failedLineLimit`
// failed lines are kept (the oldest go, one warning per overflow). A cycle that finds uploads switched off
// drops what is queued and what failed: the person turned uploads off.
//
// Thread: entries arrive on the logger's output thread, cycles run on the scheduler, upload completions on the
// request service's queue; one lock guards the lines and the counter. Nothing is called under it.
class TarselUploadLoggingDelegate final
    : public orvanta::AdjustableOutput<orvanta::LoggerBatchOutputDelegate> {
 public:
  using UploadDone = std::function<void(bool failed)>;
  // Sends one batch; false when there is nothing to send with (the lines are then dropped).
  using Upload = std::function<bool(nlohmann::json lines, UploadDone done)>;

  static constexpr double LOGS_PUSH_INTERVAL = 5.0;

  struct Options {
    std::shared_ptr<TheStorageService> storage;  // "uploadLog" and "groupKey", read for every line
    Upload upload;
    // The socket service's connection id; none while it has none.
    std::function<std::optional<std::string>()> socketId;
    std::shared_ptr<orvanta::Scheduler> scheduler;  // default: the system scheduler
    std::size_t failedLineLimit = 10000;
  };

  explicit TarselUploadLoggingDelegate(Options options);
  ~TarselUploadLoggingDelegate() override;
  TarselUploadLoggingDelegate(const TarselUploadLoggingDelegate&) = delete;
  TarselUploadLoggingDelegate& operator=(const TarselUploadLoggingDelegate&) = delete;

  void batchCallback(std::vector<orvanta::LogEntry> entries) override;
  // Masks the group key in a formatted line and queues it while uploads are on.
  void addLine(std::string line, orvanta::LogTimestamp timestamp);
  // One upload cycle (the timer runs it every 5 s).
  void sendLogMessages();

  std::size_t queuedCount() const;
  std::size_t failedCount() const;

  // "[<seconds>][<component>][<letter>] <message>".
  static std::string lineFor(const orvanta::LogEntry& entry);
  // Seconds in the shortest form that reads back as the same double, always with a fractional part.
  static std::string secondsText(double seconds);

 private:
  struct State;

  std::shared_ptr<State> state_;
};

}  // namespace tarsel
