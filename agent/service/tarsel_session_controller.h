#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "agent/service/request_http_service.h"
#include "agent/service/support_app_launcher.h"
#include "agent/service/tarsel_session_rules.h"
#include "agent/service/tarsel_support_session.h"
#include "base/repeating_timer.h"
#include "base/scheduler.h"
#include "platform/awake/sleep_inhibitor.h"
#include "platform/presence/user_presence.h"

namespace orvanta {
class InterProcessCommunicationService;
}

namespace tarsel {

class TarselClientController;
class TarselSocketService;
class TheServices;
class TheStorageService;

// The support-client side of the agent loop: session requests ("initialize-session", the password check, the
// prompt policy), the launch of the support client and the following of it (the 10 s poll, its state
// reports, its start result, its end), session recovery and the holds that keep a connected agent awake.
//
// Threads: requests arrive on the socket handler queue, REST answers on the HTTP layer's queue, the support
// client's messages on the inter-process service's queue, the poll on the scheduler's thread. One lock guards
// the pending launch; nothing is called under it. Model changes go to the loop as events: the launch decision
// hands `willLaunchSupportSession` over (waits for the loop) before it launches.
class TarselSessionController final : public TarselSupportSession,
                                      public std::enable_shared_from_this<TarselSessionController> {
 public:
  static constexpr std::string_view kComponent = "TarselClient Controller";
  static constexpr double kPollSeconds = 10.0;
  static constexpr std::string_view kHoldReason = "Orvanta Tarsel maintaining admin presence";

  struct Dependencies {
    std::shared_ptr<TheStorageService> storage;
    std::shared_ptr<TarselSocketService> socket;
    std::shared_ptr<orvanta::InterProcessCommunicationService> interprocessCommunication;
    std::shared_ptr<SupportAppLauncher> launcher;
    std::shared_ptr<platform::presence::UserPresenceStateProvider> presence;
    std::shared_ptr<orvanta::Scheduler> scheduler;
    // The service's clock in milliseconds since 1970, or the failure.
    std::function<void(RequestHTTPService::Completion<GetServerTimeResponse>)> getServerTime;
    std::function<void(const std::string& code, RequestHTTPService::Completion<GetSessionDetailsResponse>)>
        getSessionDetails;
    // The password manager's check of a received token against the stored password.
    std::function<bool(std::string_view storedPassword, std::string_view token, double time)> verifyPassword;
    // A notice to the user (a long toast that dismisses itself).
    std::function<void(const std::string& message)> notify;
    std::shared_ptr<platform::awake::SleepInhibitor> sleepInhibitor;
    // Road 02b's display wake and hold; none: the display is left alone.
    std::shared_ptr<platform::awake::DisplayWake> displayWake;
    // "-prelogin" on our own command line, our user being root, and whether we run as the user service.
    bool ownArgumentsHavePrelogin = false;
    bool runsAsRoot = false;
    bool isServiceRun = false;
  };

  explicit TarselSessionController(Dependencies dependencies);
  ~TarselSessionController() override;
  TarselSessionController(const TarselSessionController&) = delete;
  TarselSessionController& operator=(const TarselSessionController&) = delete;

  // The loop whose model is read and to which events go; kept weakly.
  void attach(const std::shared_ptr<TarselClientController>& loop);
  // Takes what the dependencies left out from the agent's registry: storage, socket, inter-process messages,
  // REST and the password check. Called by the controller factory before the loops start.
  void completeFrom(const TheServices& registry);
  // Where notices go when the dependencies named no `notify` (the toast loop, installed by the factory).
  void setNotifier(std::function<void(const std::string& message)> notify);

  // TarselSupportSession
  void startMonitoring() override;
  void stopMonitoring() override;
  void releasePowerAssertions() override;
  void handleInitializeSession(const Json& payload) override;
  void supportAppStateChanged(TarselClientModel::SupportAppStatus state) override;
  void handleSessionStateResponse(const orvanta::InterProcessPayload& payload) override;
  void handleSessionEnded(const orvanta::InterProcessPayload& payload) override;

  void handleSessionStartStatus(const orvanta::InterProcessPayload& payload,
                                const std::optional<Json>& request);
  // The decision over a request (or a recovery) and its launch.
  void decide(const Json& request, const std::string& code);
  void launchSupportApp(const std::string& code, bool unattended, const Json& request);
  bool isSupportRunning();
  void checkSupportSession();
  void recoverSession(const std::string& code,
                      std::optional<GetSessionDetailsResponse> answer,
                      std::optional<orvanta::TransportError> error);

  // The pending launch, for tests.
  struct SessionInitiation {
    bool startingSession = false;
    int64_t startSessionWaitTimeout = 0;
    std::shared_ptr<LaunchedProcess> process;
    bool isAttended = false;
  };
  SessionInitiation initiation() const;
  bool holdsAwake() const;

 private:
  void subscribeStartStatus(std::optional<Json> request);
  void accept(const Json& request, const std::string& code);
  void setStartingSession(bool value);
  void postState(TarselClientModel::SupportAppStatus state);
  void removeSessionCode();
  std::optional<std::string> storedCode() const;
  std::shared_ptr<TarselClientController> loop() const;
  void notify(const std::string& message);

  Dependencies dependencies_;
  std::weak_ptr<TarselClientController> loop_;
  std::function<void(const std::string&)> notifier_;
  mutable std::mutex mutex_;
  SessionInitiation initiation_;
  std::unique_ptr<platform::awake::AwakeHold> sleepHold_;
  std::unique_ptr<platform::awake::AwakeHold> displayHold_;
  bool holding_ = false;
  std::shared_ptr<orvanta::RepeatingTimer> poll_;
};

}  // namespace tarsel
