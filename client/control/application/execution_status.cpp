#include "client/control/application/execution_status.h"

#include <cctype>
#include <ctime>
#include <utility>

#include "client/config/command_line_arguments.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/framework/storage/user_defaults.h"
#include "client/logging/logging.h"
#include "platform/accessibility/accessibility_backend.h"
#include "platform/x11/capture_permission.h"

namespace orvanta {

namespace {

using SK = SessionModel::SessionState::Kind;
using CK = ClientModel::ClientState::Kind;
using Clock = std::chrono::system_clock;

ApplicationLogger& executionStatusLogger() {
  return Logging::shared().logger();
}

// Digits at text[at, at + count) as a number; false when any is not a digit.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size())
    return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])))
      return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string_view ExecutionStatus::milestoneText(Milestone milestone) {
  switch (milestone) {
    case Milestone::appInitiated:
      return "APP_INITIATED";
    case Milestone::userAcceptTerms:
      return "USER_ACCEPT_TERMS";
    case Milestone::userScreenRecordPermissionRequired:
      return "USER_SCREENRECORD_PERMISSION_REQUIRED";
    case Milestone::connected:
      return "CONNECTED";
    case Milestone::endSuccess:
      return "END_SUCCESS";
    case Milestone::endFailUserDeclined:
      return "END_FAIL_USER_DECLINED";
    case Milestone::endFailUnexpectedDisconnect:
      return "END_FAIL_UNEXPECTED_DISCONNECT";
    case Milestone::endFailUserExitWithoutPermission:
      return "END_FAIL_USER_EXIT_WITHOUT_PERMISSION";
    case Milestone::wrongSessionPin:
      return "WRONG_SESSION_PIN";
  }
  return "";
}

ExecutionStatus::ExecutionStatus(std::weak_ptr<Services> services)
    : ExecutionStatus(std::move(services), Options{}) {}

ExecutionStatus::ExecutionStatus(std::weak_ptr<Services> services, Options options)
    : services_(std::move(services)), options_(std::move(options)) {
  executionStatusLogger().trace(kComponent, "initializing.");
}

std::shared_ptr<Services> ExecutionStatus::services() const {
  return services_.lock();
}

void ExecutionStatus::start() {
  executionStatusLogger().trace(kComponent, "start monitoring controllers.");
  observers_.clear();
  auto registry = services();
  if (!registry) {
    executionStatusLogger().error(kComponent, "Failed to get services");
    return;
  }
  auto dataModel = registry->dataModel();
  if (!dataModel) {
    executionStatusLogger().error(kComponent, "Failed to get services");
    return;
  }
  const std::weak_ptr<ExecutionStatus> weak = weak_from_this();
  // Each subscription keeps the value it saw last: the publishers deliver the current value first, which is
  // no change, and the stored model may already be the new one when a change arrives.
  if (auto sessions = dataModel->modelPublisher<SessionModel>()) {
    auto previous = std::make_shared<std::optional<SessionModel>>();
    sessions
        ->sink([weak, previous](const SessionModel& next) {
          auto self = weak.lock();
          if (self && previous->has_value())
            self->handleSessionModel(**previous, next);
          *previous = next;
        })
        .store(observers_);
  }
  if (auto clients = dataModel->modelPublisher<ClientModel>()) {
    auto previous = std::make_shared<std::optional<ClientModel::ClientState>>();
    clients
        ->sink([weak, previous](const ClientModel& next) {
          auto self = weak.lock();
          if (self && previous->has_value())
            self->handleClientState(**previous, next.state);
          *previous = next.state;
        })
        .store(observers_);
  }
}

void ExecutionStatus::stop() {
  executionStatusLogger().trace(kComponent, "stop monitoring controllers.");
  observers_.clear();
}

std::optional<ExecutionStatus::Milestone> ExecutionStatus::milestoneForSessionChange(
    const SessionModel::SessionState& previous,
    const SessionModel::SessionState& next) {
  if (previous.kind() == next.kind())
    return std::nullopt;
  switch (next.kind()) {
    case SK::failedToInitiate:
      return Milestone::wrongSessionPin;
    case SK::started:
      return Milestone::connected;
    case SK::disconnected:
      if (previous.kind() == SK::stopping || previous.kind() == SK::streamingStopped)
        return Milestone::endSuccess;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<ExecutionStatus::Milestone> ExecutionStatus::milestoneForClientChange(
    const ClientModel::ClientState& previous,
    const ClientModel::ClientState& next) {
  if (previous.kind() == next.kind())
    return std::nullopt;
  if (next.kind() == CK::authorizing)
    return Milestone::appInitiated;
  if (previous.kind() != CK::authorizing)
    return std::nullopt;
  if (next.kind() == CK::permissionsAllowed)
    return Milestone::userAcceptTerms;
  if (next.kind() == CK::permissionsDenied)
    return Milestone::endFailUserDeclined;
  return std::nullopt;
}

void ExecutionStatus::handleSessionModel(const SessionModel& previous, const SessionModel& next) {
  if (auto milestone = milestoneForSessionChange(previous.state, next.state))
    writeSessionStatus(*milestone, next);
}

void ExecutionStatus::handleClientState(const ClientModel::ClientState& previous,
                                        const ClientModel::ClientState& next) {
  if (auto milestone = milestoneForClientChange(previous, next))
    writeSessionStatus(*milestone, sessionModel());
}

std::optional<SessionModel> ExecutionStatus::sessionModel() const {
  auto registry = services();
  auto dataModel = registry ? registry->dataModel() : nullptr;
  return dataModel ? dataModel->model<SessionModel>() : std::nullopt;
}

Clock::time_point ExecutionStatus::now() const {
  return options_.now ? options_.now() : Clock::now();
}

UserDefaults& ExecutionStatus::defaults() const {
  return options_.defaults ? *options_.defaults : UserDefaults::standard();
}

const CommandLineArguments& ExecutionStatus::arguments() const {
  return options_.arguments ? *options_.arguments : CommandLineArguments::shared();
}

bool ExecutionStatus::screenPermission() const {
  auto permission =
      options_.capturePermission ? options_.capturePermission : OVScreenPlatform::current()->permission;
  if (!permission)
    return false;
  if (permission->granted())
    return true;
  if (options_.permissionRequest)
    options_.permissionRequest->request(*permission);
  else
    OVUtil::requestScreenRecordingPermission();
  return false;
}

bool ExecutionStatus::accessibilityPermission() const {
  if (arguments().runLocationKind() == RunLocationKind::installedRootRun)
    return true;
  return options_.accessibility ? options_.accessibility->isProcessTrusted(false) : true;
}

void ExecutionStatus::writeSessionStatus(Milestone milestone, const std::optional<SessionModel>& session) {
  if (!arguments().writeUserData()) {
    executionStatusLogger().debug(kComponent,
                                  "status reporting not enabled in command line \"-writeuserdata\"");
    return;
  }
  if (!session || !session->sessionID) {
    executionStatusLogger().error(kComponent, "Session ID is nil.");
    return;
  }
  std::string pin;
  if (auto registry = services()) {
    if (auto dataModel = registry->dataModel()) {
      if (auto client = dataModel->model<ClientModel>())
        pin = client->sessionPin;
    }
  }
  const auto time = now();
  const nlohmann::json record = {
      {"pin", pin},
      {"session_id", *session->sessionID},
      {"last_activity_ts", formatTimestamp(time)},
      {"screen_permission", screenPermission() ? 1 : 0},
      {"accessibility_permission", accessibilityPermission() ? 1 : 0},
      {"stream_started_successfully", session->state.kind() == SK::started ? 1 : 0},
      {"last_state", std::string(milestoneText(milestone))},
  };
  auto& store = defaults();
  auto report = pruned(store.value(kDefaultsKey).value_or(nlohmann::json::object()), time);
  report[*session->sessionID] = record;
  store.set(kDefaultsKey, std::move(report));
}

std::string ExecutionStatus::formatTimestamp(Clock::time_point time) {
  const std::time_t seconds = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return buffer;
}

std::optional<Clock::time_point> ExecutionStatus::parseTimestamp(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) ||
      text[7] != '-' || !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') ||
      !digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' ||
      !digits(text, 17, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::size_t at = 19;
  if (text[at] == '.') {
    ++at;
    const std::size_t first = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
      ++at;
    if (at == first)
      return std::nullopt;
  }
  long offsetSeconds = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int offsetHours = 0, offsetMinutes = 0;
    if (!digits(text, at + 1, 2, offsetHours) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digits(text, at + 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
      return std::nullopt;
    offsetSeconds = (offsetHours * 3600L + offsetMinutes * 60L) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != text.size())
    return std::nullopt;
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  const std::time_t utc = timegm(&parts);
  // timegm normalises impossible dates (February 30th); such a text is not a date.
  if (parts.tm_mday != day || parts.tm_mon != month - 1)
    return std::nullopt;
  // The clock counts nanoseconds in 64 bits (about the years 1678 to 2262); a year outside would overflow it.
  constexpr auto kLimit = std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count();
  const long long seconds = static_cast<long long>(utc) - offsetSeconds;
  if (seconds <= -kLimit || seconds >= kLimit)
    return std::nullopt;
  return Clock::from_time_t(static_cast<std::time_t>(seconds));
}

nlohmann::json ExecutionStatus::pruned(const nlohmann::json& report, Clock::time_point now) {
  nlohmann::json kept = nlohmann::json::object();
  if (!report.is_object())
    return kept;
  for (const auto& [key, record] : report.items()) {
    if (!record.is_object())
      return nlohmann::json::object();
    const auto found = record.find("last_activity_ts");
    if (found == record.end() || !found->is_string())
      continue;
    const auto time = parseTimestamp(found->get_ref<const std::string&>());
    // Compared this way round: the distance from a time near the clock's start to now does not fit it.
    if (!time || *time <= now - kMaxAge)
      continue;
    kept[key] = record;
  }
  return kept;
}

}  // namespace orvanta
