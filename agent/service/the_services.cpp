#include "agent/service/the_services.h"

#include <filesystem>
#include <mutex>
#include <utility>

#include "agent/service/agent_configuration.h"
#include "agent/service/password_manager.h"
#include "agent/service/rest_service.h"
#include "agent/service/the_controller_factory.h"
#include "agent/service/the_launch_ctl_service.h"
#include "agent/service/the_storage_service.h"
#include "agent/service/the_tarsel_socket_service.h"
#include "agent/service/wake_jobs.h"
#include "base/thread_dispatch_queue.h"
#include "client/backend/ssl_pinning_validator.h"
#include "client/ipc/the_inter_process_communication_service.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/system/build_info.h"
#include "client/logging/logging.h"
#include "platform/ipc/shared_session_bus.h"

namespace tarsel {
namespace {

std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}

std::optional<TheServices::Factories>& installed() {
  static std::optional<TheServices::Factories> factories;
  return factories;
}

std::optional<std::string> hardwareSerialOf(const TheServices::Environment& environment) {
  return environment.hardwareSerial ? environment.hardwareSerial() : PasswordManager::readHardwareSerial();
}

}  // namespace

TheServices::~TheServices() = default;

TheServices::Factories TheServices::defaultFactories(Environment environment) {
  auto env = std::make_shared<Environment>(std::move(environment));
  Factories factories;
  factories.tarselSocket = [env](TheServices& registry) {
    const auto& configuration = AgentConfiguration::shared();
    TheTarselSocketService::Dependencies deps;
    deps.makeClient = env->makeSocketClient;
    deps.socketURL = [] { return AgentConfiguration::shared().tarselSocketURL; };
    // The pin check of the back end on the agent's own digests, the system's trust kept on.
    auto validator = std::make_shared<orvanta::SSLPinningValidator>(configuration.pinnedKeyDigests);
    std::vector<std::string> anchors;
    if (configuration.extraTrustAnchorsPem)
      anchors.push_back(*configuration.extraTrustAnchorsPem);
    // Only what it needs: the environment also holds the support-client side, which holds this service.
    deps.connectionOptions = [validator, anchors](const std::string&) {
      platform::net::ConnectionOptions options;
      options.tls.verifyPeer = true;
      options.tls.extraTrustAnchorsPem = anchors;
      options.tls.serverCertificateCheck =
          [validator](const std::string& host, const std::vector<platform::net::DerCertificate>& chain) {
            return !validator->check(host, chain).has_value();
          };
      return options;
    };
    // The same proxy as the REST requests: the machine's settings (PAC files too), the support client's stored
    // credentials for a proxy that asks.
    deps.proxy = requestProxyResolverFor(env->proxyResolver);
    deps.proxyCredentials = env->proxyCredentials;
    deps.storage = [weak = registry.weak_from_this()]() -> std::shared_ptr<TheStorageService> {
      auto self = weak.lock();
      return self ? self->storage() : nullptr;
    };
    deps.scheduler = env->scheduler;
    deps.resetQueue = env->mainQueue;
    WakeJobs::Options wake;
    wake.scheduler = env->scheduler;
    if (configuration.wakeString && configuration.wakeString->size() == kDefaultWakeString.size())
      wake.settings.wakeString = *configuration.wakeString;
    deps.wakeJobs = std::make_shared<WakeJobs>(std::move(wake));
    deps.screenRecordingAllowed = env->screenRecordingAllowed;
    deps.remoteControlAllowed = env->remoteControlAllowed;
    return std::make_shared<TheTarselSocketService>(std::move(deps));
  };
  factories.controller = [env](TheServices&) {
    TheControllerFactory::Options options;
    options.scheduler = env->scheduler;
    options.awakeManager = env->awakeManager;
    options.supportSession = env->supportSession;
    options.setUpdaterGroupId = env->setUpdaterGroupId;
    return std::make_shared<orvanta::TheControllerService>(
        std::make_shared<TheControllerFactory>(std::move(options)));
  };
  factories.dataModel = [](TheServices&) { return std::make_shared<orvanta::TheDataModelService>(); };
  factories.storage = [](TheServices&) { return std::make_shared<TheStorageService>(); };
  factories.interprocessCommunication =
      [env](TheServices&) -> std::shared_ptr<orvanta::InterProcessCommunicationService> {
    auto queue = std::make_shared<orvanta::ThreadDispatchQueue>("Inter-Process Messages");
    orvanta::Executor onQueue = [queue](std::function<void()> task) { queue->async(std::move(task)); };
    return std::make_shared<orvanta::TheInterProcessCommunicationService>(
        platform::ipc::sharedSessionBus(), std::move(onQueue),
        env->supportClientExecutable
            ? orvanta::InterProcessSenderCheck::forAgent(*env->supportClientExecutable)
            : orvanta::InterProcessSenderCheck::forAgent(),
        "OrvantaTarsel");
  };
  factories.rest = [env](TheServices& registry) {
    const auto& configuration = AgentConfiguration::shared();
    auto signer = std::make_shared<orvanta::RequestSigner>(
        [] { return AgentConfiguration::shared().signatureKeyPieces; },
        [] { return std::chrono::system_clock::now(); });
    RestService::Options options;
    options.storage = registry.storage();
    // Read at each call: the password manager is made after the REST service.
    options.deviceSignature = [weak = registry.weak_from_this()] {
      auto self = weak.lock();
      return self && self->passwordManager() ? self->passwordManager()->deviceSignature() : std::string();
    };
    options.apiBaseURL = [] { return AgentConfiguration::shared().apiBaseURL; };
    options.signer = signer;
    const auto& build = orvanta::BuildInfo::main();
    options.device = {build.shortVersion, build.buildVersion, static_cast<long>(::getpid()),
                      hardwareSerialOf(*env)};
    if (env->httpClient) {
      std::vector<std::string> anchors;
      if (configuration.extraTrustAnchorsPem)
        anchors.push_back(*configuration.extraTrustAnchorsPem);
      options.makeService = [client = env->httpClient, proxy = requestProxyResolverFor(env->proxyResolver),
                             credentials = env->proxyCredentials, signer, anchors] {
        RequestHTTPService::Options http;
        http.client = client;
        http.signer = signer;
        http.proxy = proxy;
        http.proxyCredentials = credentials;
        http.extraTrustAnchorsPem = anchors;
        return std::make_unique<RequestHTTPService>(std::move(http));
      };
    }
    return std::make_shared<RestService>(std::move(options));
  };
  factories.launchService = [env](TheServices&) {
    TheLaunchCtlService::Options options;
    options.unitName = AgentConfiguration::shared().launchUnitName;
    options.isBuildTreeRun = [] {
      std::error_code error;
      const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
      return !error && TheLaunchCtlService::inBuildTree(self.string());
    };
    options.releaseSingleInstance = env->releaseSingleInstance;
    options.retakeSingleInstance = env->retakeSingleInstance;
    options.exit = env->exitProcess;
    return std::make_shared<TheLaunchCtlService>(LaunchCtlParser{"\n", "="}, std::move(options));
  };
  factories.passwordManager = [env](TheServices&) {
    // Read once: the hardware serial when readable, else the machine's application-specific id.
    auto signature = PasswordManager::deviceSignatureOf(
        hardwareSerialOf(*env), env->appSpecificMachineId ? env->appSpecificMachineId() : std::nullopt);
    return std::make_shared<PasswordManager>(std::move(signature), env->secretStore, env->bundleIdentifier);
  };
  return factories;
}

std::shared_ptr<TheServices> TheServices::create(const Factories& factories) {
  std::shared_ptr<TheServices> registry(new TheServices());
  auto& r = *registry;
  if (factories.tarselSocket)
    r.tarselSocket_ = factories.tarselSocket(r);
  if (factories.controller)
    r.controller_ = factories.controller(r);
  if (factories.dataModel)
    r.dataModel_ = factories.dataModel(r);
  if (factories.storage)
    r.storage_ = factories.storage(r);
  if (factories.interprocessCommunication)
    r.interprocessCommunication_ = factories.interprocessCommunication(r);
  if (factories.rest)
    r.rest_ = factories.rest(r);
  if (factories.launchService)
    r.launchService_ = factories.launchService(r);
  if (factories.passwordManager)
    r.passwordManager_ = factories.passwordManager(r);
  r.connectServiceProviders();
  r.initialize();
  return registry;
}

void TheServices::connectServiceProviders() {
  std::weak_ptr<orvanta::ServiceProvider> self = weak_from_this();
  const auto connect = [&self](orvanta::Service* service) {
    if (service)
      service->setServiceProvider(self);
  };
  connect(tarselSocket_.get());
  connect(controller_.get());
  connect(dataModel_.get());
  connect(storage_.get());
  connect(interprocessCommunication_.get());
  connect(rest_.get());
  connect(launchService_.get());
}

void TheServices::initialize() {
  orvanta::Logging::shared().logger().trace("TheServices", "Initialize.");
  const auto start = [](const std::shared_ptr<void>& service, orvanta::ServiceLifetime* lifetime) {
    if (service && lifetime)
      lifetime->initialize();
  };
  // Of the agent's services only the controller service has a lifetime step.
  start(controller_, controller_.get());
}

std::shared_ptr<void> TheServices::slot(std::size_t index) const {
  if (index == orvanta::serviceSlotIndex<orvanta::ControllerService>())
    return std::static_pointer_cast<orvanta::ControllerService>(controller_);
  if (index == orvanta::serviceSlotIndex<orvanta::DataModelService>())
    return std::static_pointer_cast<orvanta::DataModelService>(dataModel_);
  if (index == orvanta::serviceSlotIndex<orvanta::InterProcessCommunicationService>())
    return interprocessCommunication_;
  return nullptr;
}

void TheServices::installSharedFactories(Factories factories) {
  std::lock_guard lock(sharedLock());
  if (installed()) {
    orvanta::Logging::shared().logger().warning("TheServices",
                                                "Service factories installed twice; the first ones stay.");
    return;
  }
  installed() = std::move(factories);
}

const std::shared_ptr<TheServices>& TheServices::shared() {
  static const std::shared_ptr<TheServices>* registry = [] {
    Factories factories;
    {
      std::lock_guard lock(sharedLock());
      if (!installed())
        installed() = defaultFactories({});
      factories = *installed();
    }
    // Never destroyed: loops and their threads must not be torn down by static destructors at exit.
    return new std::shared_ptr<TheServices>(create(factories));
  }();
  return *registry;
}

}  // namespace tarsel
