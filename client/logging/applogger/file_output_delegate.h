#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/logging/applogger/adjustable_output.h"
#include "client/logging/applogger/log_entry_formatter.h"
#include "client/logging/applogger/logger_delegate.h"
#include "client/logging/applogger/system_log.h"

namespace orvanta {

// A batch output that appends formatted entries to a text file, one line feed after each. Writes run one at a
// time on its own queue "FileOutputDelegate processing", in the order the batches arrived. The file is opened
// (created 0600 when missing, never through a symbolic link) and closed for every batch, so it may be moved
// or removed between batches. Failures go to the system log (category "FileLogging") and drop that batch.
class FileOutputDelegate final : public AdjustableOutput<LoggerBatchOutputDelegate> {
 public:
  FileOutputDelegate(std::optional<std::filesystem::path> fileURL,
                     LogEntryFormatter logFormatter,
                     std::shared_ptr<SystemLog> systemLog = nullptr);
  // Lets the batches already handed over reach the file.
  ~FileOutputDelegate() override;

  std::optional<std::filesystem::path> fileURL() const;
  void setFileURL(std::optional<std::filesystem::path> fileURL);

  // Adds the list to the entries waiting for the output's own queue; one write there takes all of them.
  void batchCallback(std::vector<LogEntry> entries) override;
  // Queues one write of the admitted records, formatted straight from the batch.
  void batchRecords(std::shared_ptr<const LogRecordBatch> batch, LoggerVerbosity level) override;
  // Appends the list to the file on the caller's thread.
  void write(const std::vector<LogEntry>& entries);
  // Waits until every batch handed over before the call has been written.
  void waitUntilWritten();

 private:
  // Opens the file and hands `fill` a function that formats one record and appends it; a file that cannot be
  // opened or written is reported and the rest of the batch dropped.
  template <typename Fill>
  void writeText(Fill&& fill);
  // Writes the entries waiting since the last write, if any (on the output's queue).
  void writePending();

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> fileURL_;
  std::shared_ptr<SystemLogHandle> osLogger_;
  std::mutex pendingMutex_;
  // Entries handed over and not yet written; not empty only while a write of them is queued.
  std::vector<LogEntry> pending_;
  ThreadDispatchQueue loggingQueue_{"FileOutputDelegate processing"};
};

}  // namespace orvanta
