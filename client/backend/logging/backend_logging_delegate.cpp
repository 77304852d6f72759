#include "client/backend/logging/backend_logging_delegate.h"

#include <unistd.h>

#include <chrono>
#include <utility>

#include "client/backend/backend_service.h"
#include "client/network/network_monitor.h"
#include "client/transport/channels/transport_services.h"
#include "client/framework/crypto/request_signature.h"
#include "client/framework/models/session_model.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/framework/system/build_info.h"
#include "client/logging/applogger/log_entry_formatter.h"
#include "client/logging/logging.h"

namespace orvanta {

std::atomic<std::int64_t> BackendLoggingDelegate::lineOrder_{0};

BackendLoggingDelegate::BackendLoggingDelegate(Sources sources) : sources_(std::move(sources)) {}

BackendLoggingDelegate::Sources BackendLoggingDelegate::programSources(std::weak_ptr<Services> services,
                                                                       NetworkMonitor& monitor) {
  return programSources([services] { return services.lock(); }, monitor);
}

BackendLoggingDelegate::Sources BackendLoggingDelegate::programSources(
    std::function<std::shared_ptr<Services>()> registry,
    NetworkMonitor& monitor) {
  Sources sources;
  sources.networkSatisfied = [&monitor] {
    return monitor.status() == platform::NetworkPathStatus::satisfied;
  };
  sources.backend = [registry]() -> std::shared_ptr<BackendService> {
    auto services = registry ? registry() : nullptr;
    auto transport = services ? services->transport() : nullptr;
    return transport ? transport->backend() : nullptr;
  };
  sources.session = [registry]() -> std::optional<SessionModel> {
    auto services = registry ? registry() : nullptr;
    auto dataModel = services ? services->dataModel() : nullptr;
    return dataModel ? dataModel->sessionModel() : std::nullopt;
  };
  sources.clientVersion = clientVersion(BuildInfo::main());
  sources.pid = std::to_string(::getpid());
  sources.deviceSignatureID = [] { return deviceSignatureID(); };
  sources.fileWarning = [](const std::string& text) {
    if (auto file = Logging::shared().fileOutputDelegate()) {
      LogEntry entry;
      entry.timestamp =
          std::chrono::time_point_cast<LogTimestamp::duration>(std::chrono::system_clock::now());
      entry.component = "Logging";
      entry.verbosity = LoggerVerbosity::warning;
      entry.message = text;
      file->batchCallback({std::move(entry)});
    }
  };
  return sources;
}

std::string BackendLoggingDelegate::clientVersion(const BuildInfo& build) {
  return build.shortVersion.value_or("-.-.-") + " (" + build.buildVersion.value_or("--") + ")";
}

BackendLoggingDelegate::Json BackendLoggingDelegate::formatLine(const LogEntry& entry) {
  Json line = Json::object();
  line["ts"] = entry.timestamp.time_since_epoch().count() * 1000.0;
  line["message"] = LogEntryFormatter::fullCollapseMultilines().format(entry);
  line["order"] = lineOrder_.fetch_add(1);
  return line;
}

void BackendLoggingDelegate::batchCallback(std::vector<LogEntry> entries) {
  receiveBatch(entries);
}

void BackendLoggingDelegate::receiveBatch(const std::vector<LogEntry>& entries) {
  bool overflowStarted = false;
  {
    std::lock_guard guard(lock_);
    // Formatted under the lock so that "order" follows the order of the lines.
    for (const auto& entry : entries)
      logMessages_.push_back(formatLine(entry));
    overflowStarted = enforceLimitLocked();
  }
  warnOverflow(overflowStarted);
  uploadBatch();
}

void BackendLoggingDelegate::uploadBatch() {
  if (!sources_.networkSatisfied || !sources_.networkSatisfied())
    return;
  auto backend = sources_.backend ? sources_.backend() : nullptr;
  if (!backend)
    return;
  Json lines = Json::array();
  {
    std::lock_guard guard(lock_);
    for (auto& line : linesSentFailed_)
      lines.push_back(std::move(line));
    for (auto& line : logMessages_)
      lines.push_back(std::move(line));
    linesSentFailed_.clear();
    logMessages_.clear();
    overflowing_ = false;
  }
  if (lines.empty())
    return;
  Json body = requestBody(lines);
  backend->sendClientLog(
      body, [weak = weak_from_this(), lines = std::move(lines)](BackendCallStatus status) mutable {
        auto self = weak.lock();
        if (!self || status.kind == BackendCallStatus::Kind::success)
          return;
        self->takeBackFailed(std::move(lines));
      });
}

void BackendLoggingDelegate::takeBackFailed(Json lines) {
  bool overflowStarted = false;
  {
    std::lock_guard guard(lock_);
    for (auto& line : lines)
      linesSentFailed_.push_back(std::move(line));
    overflowStarted = enforceLimitLocked();
  }
  warnOverflow(overflowStarted);
}

BackendLoggingDelegate::Json BackendLoggingDelegate::requestBody(Json lines) const {
  Json body = Json::object();
  body["client_name"] = "Orvanta.Support";
  body["client_version"] = sources_.clientVersion;
  body["pid"] = sources_.pid;
  body["lines"] = std::move(lines);
  const auto session = sources_.session ? sources_.session() : std::nullopt;
  if (session && session->sessionConfig) {
    body["pin"] = session->sessionConfig->pin;
    body["org_id"] = session->sessionConfig->organizationId;
  }
  if (session && session->sessionID)
    body["code"] = *session->sessionID;
  body["sig"] = sources_.deviceSignatureID ? sources_.deviceSignatureID() : std::string();
  return body;
}

bool BackendLoggingDelegate::enforceLimitLocked() {
  std::size_t total = linesSentFailed_.size() + logMessages_.size();
  if (total <= kLineLimit)
    return false;
  // Failed lines are the older ones: they go first.
  while (total > kLineLimit && !linesSentFailed_.empty()) {
    linesSentFailed_.pop_front();
    --total;
  }
  while (total > kLineLimit) {
    logMessages_.pop_front();
    --total;
  }
  const bool started = !overflowing_;
  overflowing_ = true;
  return started;
}

void BackendLoggingDelegate::warnOverflow(bool started) {
  if (started && sources_.fileWarning) {
    sources_.fileWarning("Back-end log upload: more than " + std::to_string(kLineLimit) +
                         " lines waiting, the oldest are dropped");
  }
}

std::size_t BackendLoggingDelegate::waitingLines() const {
  std::lock_guard guard(lock_);
  return linesSentFailed_.size() + logMessages_.size();
}

}  // namespace orvanta
