#include "agent/service/tarsel_logging.h"

#include "client/logging/applogger/log_entry_formatter.h"
#include "client/logging/logging.h"

namespace tarsel {

Logging::Logging(orvanta::ApplicationLogger& logger, Options options) : logger_(logger) {
  logger_.setFlushInterval(5);
  osOutputDelegate_ = std::make_shared<orvanta::OSOutputDelegate>(
      options.bundleIdentifier, orvanta::LogEntryFormatter::normal(), std::move(options.systemLog));
  osOutputDelegate_->setVerbosity(orvanta::LoggerVerbosity::debug);
  logger_.addDelegate("Console", osOutputDelegate_);
  file_ = std::make_shared<TarselFileLoggingDelegate>(std::move(options.file));
  logger_.addDelegate("File", file_);
  upload_ = std::make_shared<TarselUploadLoggingDelegate>(std::move(options.upload));
  logger_.addDelegate("Upload", upload_);
}

Logging& Logging::setUp(Options options) {
  static Logging* instance = new Logging(orvanta::Logging::shared().logger(), std::move(options));
  return *instance;
}

}  // namespace tarsel
