#pragma once

#include <memory>
#include <string>

#include "agent/service/tarsel_file_logging_delegate.h"
#include "agent/service/tarsel_upload_logging_delegate.h"
#include "client/logging/applogger/application_logger.h"
#include "client/logging/applogger/os_output_delegate.h"
#include "client/logging/applogger/system_log.h"

namespace tarsel {

// The agent's log outputs on the process's logger (flushed every 5 s): "Console" (the system log, debug,
// immediate, subsystem = the agent's bundle identifier), "File" (the daily file while "enableLog" is "true")
// and "Upload" (the back-end upload while "uploadLog" is "true"). "File" replaces the client's file output of
// the same name. The command line may change the levels of "Console" and "File" afterwards.
class Logging final {
 public:
  struct Options {
    std::string bundleIdentifier;
    TarselFileLoggingDelegate::Options file;
    TarselUploadLoggingDelegate::Options upload;
    std::shared_ptr<orvanta::SystemLog> systemLog;  // default: the journal
  };

  Logging(orvanta::ApplicationLogger& logger, Options options);

  // The set-up of this process over orvanta::Logging::shared(), made by the first call (later calls return it
  // and ignore their options). Thread-safe.
  static Logging& setUp(Options options);

  orvanta::ApplicationLogger& logger() { return logger_; }
  const std::shared_ptr<orvanta::OSOutputDelegate>& osOutputDelegate() const { return osOutputDelegate_; }
  const std::shared_ptr<TarselFileLoggingDelegate>& tarselFileOutputDelegate() const { return file_; }
  const std::shared_ptr<TarselUploadLoggingDelegate>& tarselUploadOutputDelegate() const { return upload_; }

 private:
  orvanta::ApplicationLogger& logger_;
  std::shared_ptr<orvanta::OSOutputDelegate> osOutputDelegate_;
  std::shared_ptr<TarselFileLoggingDelegate> file_;
  std::shared_ptr<TarselUploadLoggingDelegate> upload_;
};

}  // namespace tarsel
