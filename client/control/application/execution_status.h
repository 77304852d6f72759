#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/control/events/client_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/cancellable.h"

namespace platform {
class AccessibilityBackend;
class CapturePermission;
}  // namespace platform

namespace orvanta {

class CommandLineArguments;
class ScreenRecordingPermissionRequest;
class Services;
class UserDefaults;

// A small report, for tools outside the client, of how each session went: one record per session identifier
// under the user-defaults key "SavedSessionsState" with the last milestone, the time of the last change and
// the two privacy permissions. Written only when the client runs with "-writeuserdata"; records a day old or
// older go at the next write.
//
// Threads: the handlers run on the session and client loops' threads; a record is replaced whole on each
// write and the last write wins. start and stop from the thread that owns the object.
class ExecutionStatus : public std::enable_shared_from_this<ExecutionStatus> {
 public:
  static constexpr std::string_view kComponent = "Execution Status";
  static constexpr std::string_view kDefaultsKey = "SavedSessionsState";
  static constexpr std::chrono::seconds kMaxAge{86400};

  enum class Milestone {
    appInitiated = 0,
    userAcceptTerms = 1,
    userScreenRecordPermissionRequired = 2,
    connected = 3,
    endSuccess = 4,
    endFailUserDeclined = 5,
    endFailUnexpectedDisconnect = 6,
    endFailUserExitWithoutPermission = 7,
    wrongSessionPin = 8,
  };
  static std::string_view milestoneText(Milestone milestone);

  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  struct Options {
    // The store; the current user's when null.
    UserDefaults* defaults = nullptr;
    // The time of writing; the system clock when empty.
    WallClock now{};
    // The command line; the process's when null.
    const CommandLineArguments* arguments = nullptr;
    // The screen-recording permission; the screen platform's when empty.
    std::shared_ptr<platform::CapturePermission> capturePermission{};
    // The once-per-process gate for asking for it; the process's when null.
    ScreenRecordingPermissionRequest* permissionRequest = nullptr;
    // Whether the process is trusted for accessibility; without one, trusted (X11 grants it).
    std::shared_ptr<platform::AccessibilityBackend> accessibility{};
  };

  explicit ExecutionStatus(std::weak_ptr<Services> services);
  ExecutionStatus(std::weak_ptr<Services> services, Options options);
  virtual ~ExecutionStatus() = default;

  ExecutionStatus(const ExecutionStatus&) = delete;
  ExecutionStatus& operator=(const ExecutionStatus&) = delete;

  // Follows the session and client models from now on.
  virtual void start();
  virtual void stop();

  // The milestone of a session-state change, if any, and its record.
  virtual void handleSessionModel(const SessionModel& previous, const SessionModel& next);
  // The milestone of a client-state change, if any, written with the current session model.
  virtual void handleClientState(const ClientModel::ClientState& previous,
                                 const ClientModel::ClientState& next);
  virtual void writeSessionStatus(Milestone milestone, const std::optional<SessionModel>& session);

  // The rules, for the table tests.
  static std::optional<Milestone> milestoneForSessionChange(const SessionModel::SessionState& previous,
                                                            const SessionModel::SessionState& next);
  static std::optional<Milestone> milestoneForClientChange(const ClientModel::ClientState& previous,
                                                           const ClientModel::ClientState& next);
  // "2026-12-16T14:51:48Z".
  static std::string formatTimestamp(std::chrono::system_clock::time_point time);
  // The form above, also with fractional seconds or a numeric offset; nothing for anything else.
  static std::optional<std::chrono::system_clock::time_point> parseTimestamp(std::string_view text);
  // The stored report without the records that lack a readable "last_activity_ts" or are `kMaxAge` or more
  // older than `now` (a later time stays); a value that is not a dictionary of dictionaries gives an empty
  // report.
  static nlohmann::json pruned(const nlohmann::json& report, std::chrono::system_clock::time_point now);

 private:
  std::shared_ptr<Services> services() const;
  std::optional<SessionModel> sessionModel() const;
  std::chrono::system_clock::time_point now() const;
  UserDefaults& defaults() const;
  const CommandLineArguments& arguments() const;
  bool screenPermission() const;
  bool accessibilityPermission() const;

  const std::weak_ptr<Services> services_;
  const Options options_;
  CancellableSet observers_;
};

}  // namespace orvanta
