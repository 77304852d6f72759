#pragma once

#include <functional>
#include <string>

#include "client/logging/applogger/log_entry.h"
#include "client/logging/applogger/log_record_batch.h"

namespace orvanta {

// The text layout of a log record. A value: outputs keep their own copy and may replace it at any time.
//
//   normal                  [component][L] message
//   full                    [seconds][component][L] message
//   fullCollapseMultilines  as full, each line feed of the message replaced by one blank
//   humanReadableTime       HH:mm:ss.SSS: [component] [L] message, line feeds replaced by blanks
//   custom                  whatever the carried operation returns
class LogEntryFormatter final {
 public:
  enum class Kind { custom, normal, full, fullCollapseMultilines, humanReadableTime };
  using CustomFormat = std::function<std::string(const LogEntry&)>;

  static LogEntryFormatter custom(CustomFormat format);
  static LogEntryFormatter normal() { return LogEntryFormatter(Kind::normal); }
  static LogEntryFormatter full() { return LogEntryFormatter(Kind::full); }
  static LogEntryFormatter fullCollapseMultilines() {
    return LogEntryFormatter(Kind::fullCollapseMultilines);
  }
  static LogEntryFormatter humanReadableTime() { return LogEntryFormatter(Kind::humanReadableTime); }

  Kind kind() const { return kind_; }
  std::string format(const LogEntry& entry) const;
  // Appends the same text to `out`: an output that writes many records builds its text without a string
  // per record.
  void formatTo(const LogEntry& entry, std::string& out) const;
  void formatTo(const LogRecordView& record, std::string& out) const;

  // Seconds since 1970 as the shortest decimal text that reads back to the same double, in plain notation
  // with at least one digit after the point ("1.5", "2.0").
  static std::string seconds(LogTimestamp timestamp);
  // "HH:mm:ss.SSS" in the process's current time zone, milliseconds truncated.
  static std::string timeOfDay(LogTimestamp timestamp);
  // The message with every line feed (and only line feeds) replaced by one blank.
  static std::string collapseLines(std::string message);

 private:
  explicit LogEntryFormatter(Kind kind) : kind_(kind) {}
  template <typename Record>
  void formatRecord(const Record& record, std::string& out) const;

  Kind kind_;
  CustomFormat custom_;
};

}  // namespace orvanta
