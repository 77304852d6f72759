#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/logging/applogger/adjustable_output.h"
#include "client/logging/applogger/logger_delegate.h"

namespace tarsel {

class TheStorageService;

// The agent's log file, the logger's output "File": each entry becomes one line "HH:mm:ss.SSS: [component]
// [L] message" (line feeds as blanks) appended to "logs/TarselClient-<dd-MM-yyyy>-<login>-<pid>.log" in the
// agent's data folder, but only while "enableLog" is exactly "true". The stored group key is replaced by its
// mask in every line.
//
// The folder "logs" is 0700 and the file 0600, both the agent user's own; the file is opened without following
// links, appended to and closed for every line, so no handle stays open. The file is chosen at the first write
// (or the first ask for `logFileURL`) and kept for the run. Lines that cannot be written are lost silently;
// a folder that cannot be made is reported on standard output. Writes run in order on the queue
// "OV_TL_File_LogMessages".
class TarselFileLoggingDelegate final : public orvanta::AdjustableOutput<orvanta::LoggerBatchOutputDelegate> {
 public:
  static constexpr std::string_view kLogsFolderName = "logs";

  struct Options {
    // Reads "enableLog" and "groupKey" for every line.
    std::shared_ptr<TheStorageService> storage;
    // The agent's data folder; none takes the folder of the storage's "Config.plist".
    std::optional<std::filesystem::path> dataFolder;
    // The login name in the file name; none reads the effective user's.
    std::optional<std::string> loginName;
    pid_t processIdentifier = 0;  // 0: this process
    std::function<std::chrono::system_clock::time_point()> now;
    std::function<void(std::string_view)> standardOutput;
  };

  explicit TarselFileLoggingDelegate(Options options);
  // Lets the lines already handed over reach the file.
  ~TarselFileLoggingDelegate() override;

  void batchCallback(std::vector<orvanta::LogEntry> entries) override;
  // Masks the group key in one formatted line and queues its write.
  void logMessage(std::string line);
  void waitUntilWritten();

  // The log folder, made when missing; none when it cannot be had or is not the agent user's own folder.
  std::optional<std::filesystem::path> logsDirectoryURL();
  // The file of this run; none while the folder cannot be had (a later call tries again).
  std::optional<std::filesystem::path> logFileURL();

  // "TarselClient-<dd-MM-yyyy>-<login>-<pid>.log" for a local date.
  static std::string logFileName(std::chrono::system_clock::time_point date,
                                 std::string_view loginName,
                                 pid_t processIdentifier);

 private:
  void writeLine(const std::string& line);
  std::optional<std::filesystem::path> dataFolder() const;
  void print(std::string_view line) const;

  Options options_;
  std::mutex fileMutex_;
  std::optional<std::filesystem::path> logFileInternal_;
  orvanta::ThreadDispatchQueue logsQueue_{"OV_TL_File_LogMessages"};
};

}  // namespace tarsel
