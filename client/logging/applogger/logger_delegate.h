#pragma once

#include <vector>

#include <memory>

#include "client/logging/applogger/log_entry.h"
#include "client/logging/applogger/log_record_batch.h"
#include "client/logging/applogger/logger_verbosity.h"
#include "client/logging/applogger/logging_cadence.h"

namespace orvanta {

// An output of the ApplicationLogger. Outputs are shared objects: the logger holds one while it is
// registered. The logger reads `verbosity` and `cadence` at every log call and every flush, from any thread,
// so an implementation keeps them safe to read while another thread changes them.
class LoggerDelegate {
 public:
  virtual ~LoggerDelegate() = default;

  virtual LoggerVerbosity verbosity() const = 0;
  virtual void setVerbosity(LoggerVerbosity verbosity) = 0;
  virtual LoggingCadence cadence() const = 0;
};

// An output that takes entries one at a time. Called on the logger's output queue, never concurrently with
// itself or another output.
class LoggerOutputDelegate : public virtual LoggerDelegate {
 public:
  virtual void callback(const LogEntry& entry) = 0;
};

// An output that takes entries as lists: the admitted entries of a flush (also an empty list), or a list of
// one entry when its cadence is immediate. Called on the logger's output queue; the list is the output's to
// keep.
class LoggerBatchOutputDelegate : public virtual LoggerDelegate {
 public:
  virtual void batchCallback(std::vector<LogEntry> entries) = 0;
  // The records of a flush, of which the output takes those an output set to `level` admits (the level it
  // had when the flush was delivered). By default they arrive through `batchCallback` as copies; an output
  // that only reads them overrides this and spares the copies.
  virtual void batchRecords(std::shared_ptr<const LogRecordBatch> batch, LoggerVerbosity level) {
    batchCallback(batch->entries(level));
  }
};

}  // namespace orvanta
