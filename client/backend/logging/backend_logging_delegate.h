#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/logging/applogger/logger_delegate.h"

namespace orvanta {

class BackendService;
struct BuildInfo;
class NetworkMonitor;
class Services;
struct SessionModel;

// The "Backend" log output: every admitted entry becomes one numbered upload line; at each flush the waiting
// lines go to the back end's client-log request with the identity of the client and of the current session.
// Lines of a failed upload go again, ahead of newer lines, with the next upload; nothing goes while the network
// path is not satisfied. Waiting lines are bounded: beyond `kLineLimit` the oldest are dropped, with one warning
// to the file output per overflow.
//
// Threads: batches come on the logger's output queue, upload outcomes on the HTTP core's thread; the lists and
// the line counter are guarded by one lock, never held while sending or warning.
class BackendLoggingDelegate final : public LoggerBatchOutputDelegate,
                                     public std::enable_shared_from_this<BackendLoggingDelegate> {
 public:
  using Json = nlohmann::json;
  static constexpr std::size_t kLineLimit = 10'000;

  // What an upload reads of the rest of the client, each when it needs it.
  struct Sources {
    std::function<bool()> networkSatisfied;
    // None: nothing is taken and the lines wait.
    std::function<std::shared_ptr<BackendService>()> backend;
    std::function<std::optional<SessionModel>()> session;
    std::string clientVersion;  // "<short version> (<build>)"
    std::string pid;
    std::function<std::string()> deviceSignatureID;
    // Writes a warning to the file output only (the back end must not hear of its own lost lines).
    std::function<void(const std::string&)> fileWarning;
  };

  explicit BackendLoggingDelegate(Sources sources);

  // The program's sources: the network monitor's path, the registry's back-end service and session model, this
  // build, this process, the device signature and the shared facade's file output.
  static Sources programSources(std::weak_ptr<Services> services, NetworkMonitor& monitor);
  // The same with the registry read at each use (none yet: the lines wait).
  static Sources programSources(std::function<std::shared_ptr<Services>()> registry, NetworkMonitor& monitor);
  // "3.12.7 (250)"; "-.-.-" for a missing short version and "--" for a missing build.
  static std::string clientVersion(const BuildInfo& build);

  LoggerVerbosity verbosity() const override { return verbosity_.load(std::memory_order_relaxed); }
  void setVerbosity(LoggerVerbosity verbosity) override {
    verbosity_.store(verbosity, std::memory_order_relaxed);
  }
  LoggingCadence cadence() const override { return LoggingCadence::periodic; }

  void batchCallback(std::vector<LogEntry> entries) override;
  // Queues one line per entry, in order, then tries an upload.
  void receiveBatch(const std::vector<LogEntry>& entries);
  // One upload attempt of every waiting line, failed ones first.
  void uploadBatch();

  // {"ts": milliseconds since 1970, "message": "[<seconds>][<component>][<letter>] <message on one line>",
  // "order": the next value of the process's line counter}.
  static Json formatLine(const LogEntry& entry);

  // Lines waiting (new and failed), for tests.
  std::size_t waitingLines() const;

 private:
  Json requestBody(Json lines) const;
  // A failed upload's lines, back at the end of the failed ones.
  void takeBackFailed(Json lines);
  // Drops the oldest lines beyond the limit; whether this started an overflow (one warning each). Under lock_.
  bool enforceLimitLocked();
  void warnOverflow(bool started);

  const Sources sources_;
  std::atomic<LoggerVerbosity> verbosity_{LoggerVerbosity::info};

  mutable std::mutex lock_;
  std::deque<Json> logMessages_;
  std::deque<Json> linesSentFailed_;
  bool overflowing_ = false;

  static std::atomic<std::int64_t> lineOrder_;
};

}  // namespace orvanta
