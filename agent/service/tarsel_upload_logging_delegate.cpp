#include "agent/service/tarsel_upload_logging_delegate.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <utility>

#include "agent/service/group_key_mask.h"
#include "agent/service/storage_key.h"
#include "agent/service/the_storage_service.h"
#include "base/timer_handle.h"
#include "client/logging/applogger/log_entry_formatter.h"
#include "client/logging/logging.h"

namespace tarsel {
namespace {

constexpr std::string_view kTarselUploadLoggingDelegateComponent = "TarselUploadLoggingDelegate";

char levelLetter(orvanta::LoggerVerbosity verbosity) {
  switch (verbosity) {
    case orvanta::LoggerVerbosity::status:
      return 'S';
    case orvanta::LoggerVerbosity::fatal:
      return 'F';
    case orvanta::LoggerVerbosity::error:
      return 'E';
    case orvanta::LoggerVerbosity::warning:
      return 'W';
    case orvanta::LoggerVerbosity::info:
      return 'I';
    case orvanta::LoggerVerbosity::debug:
      return 'D';
    case orvanta::LoggerVerbosity::trace:
      return 'T';
  }
  return 'I';
}

bool uploadsOn(const std::shared_ptr<TheStorageService>& storage) {
  return storage && storage->get(StorageKey::uploadLog) == std::optional<std::string>("true");
}

}  // namespace

TLLogMessage::TLLogMessage(std::string message,
                           orvanta::LogTimestamp timestamp,
                           int64_t order,
                           std::string wsUID) {
  const double seconds = timestamp.time_since_epoch().count();
  data = nlohmann::json{{"ts", static_cast<int64_t>(seconds * 1000.0)},
                        {"message", std::move(message)},
                        {"order", order},
                        {"wsUID", std::move(wsUID)}};
}

struct TarselUploadLoggingDelegate::State {
  Options options;
  mutable std::mutex mutex;
  std::vector<TLLogMessage> logMessages;                     // guarded by mutex
  nlohmann::json linesSentFailed = nlohmann::json::array();  // guarded by mutex
  int64_t counter = 0;                                       // guarded by mutex
  orvanta::TimerHandle timer;                                // guarded by mutex
  bool stopped = false;                                      // guarded by mutex

  // Keeps the newest `failedLineLimit` failed lines; true when some had to go.
  bool boundFailedLocked() {
    const std::size_t limit = options.failedLineLimit;
    if (linesSentFailed.size() <= limit)
      return false;
    linesSentFailed.erase(
        linesSentFailed.begin(),
        linesSentFailed.begin() + static_cast<std::ptrdiff_t>(linesSentFailed.size() - limit));
    return true;
  }

  static void scheduleNext(const std::shared_ptr<State>& state) {
    std::weak_ptr<State> weak = state;
    std::lock_guard lock(state->mutex);
    if (state->stopped)
      return;
    state->timer =
        state->options.scheduler->schedule(std::chrono::duration_cast<orvanta::Scheduler::Duration>(
                                               std::chrono::duration<double>(LOGS_PUSH_INTERVAL)),
                                           [weak] {
                                             if (auto state = weak.lock()) {
                                               send(state);
                                               scheduleNext(state);
                                             }
                                           });
  }

  static void send(const std::shared_ptr<State>& state) {
    const bool on = uploadsOn(state->options.storage);
    nlohmann::json lines = nlohmann::json::array();
    {
      std::lock_guard lock(state->mutex);
      if (on) {
        for (auto& message : state->logMessages)
          lines.push_back(std::move(message.data));
        for (auto& line : state->linesSentFailed)
          lines.push_back(std::move(line));
      }
      state->logMessages.clear();
      state->linesSentFailed = nlohmann::json::array();
    }
    if (lines.empty() || !state->options.upload)
      return;
    std::weak_ptr<State> weak = state;
    auto kept = std::make_shared<nlohmann::json>(lines);
    state->options.upload(std::move(lines), [weak, kept](bool failed) {
      if (!failed)
        return;
      auto state = weak.lock();
      if (!state)
        return;
      bool overflow = false;
      {
        std::lock_guard lock(state->mutex);
        for (auto& line : *kept)
          state->linesSentFailed.push_back(std::move(line));
        overflow = state->boundFailedLocked();
      }
      if (overflow)
        orvanta::Logging::shared().logger().warning(
            kTarselUploadLoggingDelegateComponent,
            "Too many log lines failed to upload; the oldest were dropped");
    });
  }
};

TarselUploadLoggingDelegate::TarselUploadLoggingDelegate(Options options)
    : AdjustableOutput(orvanta::LogEntryFormatter::humanReadableTime(), orvanta::LoggingCadence::periodic),
      state_(std::make_shared<State>()) {
  setVerbosity(orvanta::LoggerVerbosity::info);
  if (!options.scheduler)
    options.scheduler = orvanta::Scheduler::system();
  state_->options = std::move(options);
  State::scheduleNext(state_);
}

TarselUploadLoggingDelegate::~TarselUploadLoggingDelegate() {
  std::lock_guard lock(state_->mutex);
  state_->stopped = true;
  state_->timer.cancel();
}

std::string TarselUploadLoggingDelegate::secondsText(double seconds) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(seconds));
  std::string text(buffer, error == std::errc() ? end : buffer);
  if (text.find_first_of(".en") == std::string::npos)
    text += ".0";
  return text;
}

std::string TarselUploadLoggingDelegate::lineFor(const orvanta::LogEntry& entry) {
  std::string message = entry.message;
  for (char& c : message)
    if (c == '\n')
      c = ' ';
  return "[" + secondsText(entry.timestamp.time_since_epoch().count()) + "][" + entry.component + "][" +
         levelLetter(entry.verbosity) + "] " + message;
}

void TarselUploadLoggingDelegate::batchCallback(std::vector<orvanta::LogEntry> entries) {
  for (const auto& entry : entries)
    addLine(lineFor(entry), entry.timestamp);
}

void TarselUploadLoggingDelegate::addLine(std::string line, orvanta::LogTimestamp timestamp) {
  const auto& options = state_->options;
  if (!uploadsOn(options.storage))
    return;
  if (auto groupKey = options.storage->get(StorageKey::groupKey))
    line = maskGroupKey(std::move(line), *groupKey);
  std::string wsUID = "noWS";
  if (options.socketId)
    if (auto id = options.socketId(); id && !id->empty())
      wsUID = *id;
  std::lock_guard lock(state_->mutex);
  state_->logMessages.emplace_back(std::move(line), timestamp, state_->counter++, std::move(wsUID));
}

void TarselUploadLoggingDelegate::sendLogMessages() {
  State::send(state_);
}

std::size_t TarselUploadLoggingDelegate::queuedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->logMessages.size();
}

std::size_t TarselUploadLoggingDelegate::failedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->linesSentFailed.size();
}

}  // namespace tarsel
