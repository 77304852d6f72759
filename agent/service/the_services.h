#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "agent/service/request_http_service.h"
#include "base/scheduler.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/services.h"

namespace orvanta {
class InterProcessCommunicationService;
class TheControllerService;
class TheDataModelService;
}  // namespace orvanta

namespace platform::secrets {
class SecretStore;
}

namespace platform::socketio {
class SocketIoConnection;
struct SocketIoOptions;
}  // namespace platform::socketio

namespace tarsel {

class AwakeNetworkManager;
class PasswordManager;
class TarselSupportSession;
class RestService;
class TheLaunchCtlService;
class TheStorageService;
class TheTarselSocketService;

// The agent's process-wide registry of its eight services, built once and never torn down. Creation order:
// socket, controller service, data-model service, storage, inter-process messages, REST, launch control,
// password manager. Then every service but the password manager gets the registry as its provider (kept
// weakly), then the registry initialises: "Initialize." (trace, "TheServices"), and the controller service
// (the only service with a lifetime step) builds and starts the agent's loops.
//
// The registry is also the framework's slot view for the loops: the controller, data-model and inter-process
// slots answer the agent's services, the client-only slots answer nothing.
class TheServices final : public orvanta::ServiceProvider,
                          public orvanta::Services,
                          public std::enable_shared_from_this<TheServices> {
 public:
  // How each slot's service is made; each gets the registry under construction (its earlier slots are set).
  template <typename T>
  using Factory = std::function<std::shared_ptr<T>(TheServices& registry)>;
  struct Factories {
    Factory<TheTarselSocketService> tarselSocket;
    Factory<orvanta::TheControllerService> controller;
    Factory<orvanta::TheDataModelService> dataModel;
    Factory<TheStorageService> storage;
    Factory<orvanta::InterProcessCommunicationService> interprocessCommunication;
    Factory<RestService> rest;
    Factory<TheLaunchCtlService> launchService;
    Factory<PasswordManager> passwordManager;
  };

  // What the program's main supplies from outside the service layer.
  struct Environment {
    std::shared_ptr<platform::net::HttpClient> httpClient;  // none: REST sends nothing
    // Each REST request's proxy (the machine's settings and PAC files); none: direct. Credentials for a proxy
    // that asks for them come from `proxyCredentials`.
    std::shared_ptr<orvanta::ProxyResolving> proxyResolver;
    RequestProxyCredentials proxyCredentials;
    std::shared_ptr<platform::secrets::SecretStore> secretStore;
    // The board's serial number; none: PasswordManager::readHardwareSerial.
    std::function<std::optional<std::string>()> hardwareSerial;
    // The machine's application-specific id, the device signature where no hardware serial is readable.
    std::function<std::optional<std::string>()> appSpecificMachineId;
    // What "auth-validation" reports: whether the screen may be captured (asking for it when not) and whether
    // input can be injected. Called on the socket's handler queue. None: reported as allowed.
    std::function<bool()> screenRecordingAllowed;
    std::function<bool()> remoteControlAllowed;
    std::shared_ptr<orvanta::Scheduler> scheduler;
    std::string bundleIdentifier = "com.orvanta.support.tarsel";
    // Makes the agent's Socket.IO client (SocketIoClient::create in the program); none: the socket never
    // connects.
    std::function<std::shared_ptr<platform::socketio::SocketIoConnection>(
        platform::socketio::SocketIoOptions)>
        makeSocketClient;
    // Where the socket's stalled reset runs (the main queue in the program); empty: the scheduler's thread.
    std::function<void(std::function<void()>)> mainQueue;
    // The keep-awake manager whose callbacks the agent loop takes, and the support-client side of the loop.
    std::shared_ptr<AwakeNetworkManager> awakeManager;
    std::shared_ptr<TarselSupportSession> supportSession;
    // The updater's group identifier.
    std::function<void(const std::string&)> setUpdaterGroupId;
    // The support client the agent starts: only a process running it may send the client's messages. None:
    // any process of our user may (tests, tools).
    std::optional<std::filesystem::path> supportClientExecutable;
    // Lets go of the agent's single-instance lock before the hand-over to its user unit, and takes it back
    // when the hand-over failed (false: another copy holds it by then).
    std::function<void()> releaseSingleInstance;
    std::function<bool()> retakeSingleInstance;
    // Ends the process once the unit's copy took over (std::exit when unset).
    std::function<void(int status)> exitProcess;
  };

  // The agent's services over `environment`.
  static Factories defaultFactories(Environment environment);

  // A registry of its own (tests, tools): creates, connects and initialises on the calling thread.
  static std::shared_ptr<TheServices> create(const Factories& factories);
  // The process-wide registry, built on first access (one-time, thread-safe) from the installed factories.
  static const std::shared_ptr<TheServices>& shared();
  // Must be called before the first `shared()`; later calls are ignored. Without it the default factories
  // over an empty environment are used.
  static void installSharedFactories(Factories factories);

  TheServices(const TheServices&) = delete;
  TheServices& operator=(const TheServices&) = delete;
  ~TheServices() override;

  // orvanta::ServiceProvider
  std::shared_ptr<orvanta::Services> services() override { return shared_from_this(); }

  const std::shared_ptr<TheTarselSocketService>& tarselSocket() const { return tarselSocket_; }
  const std::shared_ptr<orvanta::TheControllerService>& controller() const { return controller_; }
  const std::shared_ptr<orvanta::TheDataModelService>& dataModel() const { return dataModel_; }
  const std::shared_ptr<TheStorageService>& storage() const { return storage_; }
  const std::shared_ptr<orvanta::InterProcessCommunicationService>& interprocessCommunication() const {
    return interprocessCommunication_;
  }
  const std::shared_ptr<RestService>& rest() const { return rest_; }
  const std::shared_ptr<TheLaunchCtlService>& launchService() const { return launchService_; }
  const std::shared_ptr<PasswordManager>& passwordManager() const { return passwordManager_; }

 protected:
  std::shared_ptr<void> slot(std::size_t index) const override;

 private:
  TheServices() = default;
  void connectServiceProviders();
  void initialize();

  // Written only while `create` builds the registry, read-only afterwards.
  std::shared_ptr<TheTarselSocketService> tarselSocket_;
  std::shared_ptr<orvanta::TheControllerService> controller_;
  std::shared_ptr<orvanta::TheDataModelService> dataModel_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<orvanta::InterProcessCommunicationService> interprocessCommunication_;
  std::shared_ptr<RestService> rest_;
  std::shared_ptr<TheLaunchCtlService> launchService_;
  std::shared_ptr<PasswordManager> passwordManager_;
};

}  // namespace tarsel
