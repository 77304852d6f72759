#include "client/logging/applogger/basic_output_delegate.h"

namespace orvanta {

BasicOutputDelegate::BasicOutputDelegate(LoggerVerbosity verbosity, Callback callback)
    : verbosity_(verbosity), callback_(std::move(callback)) {}

void BasicOutputDelegate::callback(const LogEntry& entry) {
  if (callback_)
    callback_(entry);
}

}  // namespace orvanta
