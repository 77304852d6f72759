// The registry's three orders, checked with a recording fake in every slot. The fakes implement the protocols
// of every subsystem, so this test lives with the client's composition rather than in the framework.
#include "client/framework/registry/the_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/backend/fake_backend_service.h"
#include "client/collaboration/enhanced_logging_service.h"
#include "client/collaboration/laser_pointer_service.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/filetransfer/file_transfer_service.h"
#include "client/framework/controllers/controller_base.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/media/media_service.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/socket_service.h"
#include "client/transport/fake_socket_service.h"
#include "client/transport/the_transport_services.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

class Journal {
 public:
  void add(std::string line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// Records its creation and its lifetime steps under its slot's name.
template <typename Protocol>
class Recording : public ServiceBase, public Protocol, public ServiceLifetime {
 public:
  Recording(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {
    journal_.add("create " + name_);
  }
  void initialize() override { journal_.add("initialize " + name_); }
  void dispose() override { journal_.add("dispose " + name_); }

 private:
  const std::string name_;
  Journal& journal_;
};

// A service without lifetime steps: the passes must skip it.
template <typename Protocol>
class Stepless : public ServiceBase, public Protocol {
 public:
  Stepless(std::string name, Journal& journal) { journal.add("create " + name); }
};

class SteplessInterProcessCommunication final : public Stepless<InterProcessCommunicationService> {
 public:
  using Stepless::Stepless;
  void post(InterProcessMessageName, InterProcessPayload) override {}
  void subscribe(InterProcessMessageName, InterProcessCallback) override {}
  void unsubscribe(InterProcessMessageName) override {}
};

class SteplessFileTransfer final : public Stepless<FileTransferService> {
 public:
  using Stepless::Stepless;
  void setDelegate(std::weak_ptr<FileTransferServiceDelegate>) override {}
  void startDownload(const FileItem&) override {}
  void uploadFile(const std::optional<std::string>&, const FileItem&) override {}
  void cancelTask(const FileItem&) override {}
  std::optional<std::filesystem::path> findDownloadedFile(const std::string&) override { return std::nullopt; }
  std::filesystem::path downloadDirectory() override { return {}; }
  void deleteTransferredFiles() override {}
  void checkFileExists(const FileItem&) override {}
  bool localFileExists(const FileItem&) override { return false; }
};

class RecordingController final : public Recording<ControllerService> {
 public:
  using Recording::Recording;
  std::shared_ptr<EventDispatchService> eventDispatch() override { return nullptr; }
  std::shared_ptr<DataProviderService> dataProvider() override { return nullptr; }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }
};

class RecordingAccessibility final : public Recording<AccessibilityService> {
 public:
  using Recording::Recording;
  bool isScreenReaderEnabled() const override { return false; }
  bool isFullKeyboardAccessEnabled() const override { return true; }
  void announce(const std::string&) override {}
  std::shared_ptr<void> observeScreenReader(std::function<void(bool)>) override { return nullptr; }
};

class RecordingCommunication final : public Recording<CommunicationService> {
 public:
  using Recording::Recording;
  std::vector<std::shared_ptr<Channel>> channels() const override { return {}; }
  void subscribeChannels() override {}
};

class RecordingBackend final : public FakeBackendService, public ServiceLifetime {
 public:
  RecordingBackend(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {
    journal_.add("create " + name_);
  }
  void initialize() override { journal_.add("initialize " + name_); }
  void dispose() override { journal_.add("dispose " + name_); }

 private:
  std::string name_;
  Journal& journal_;
};

// The socket service keeps the default steps, which only log.
class DefaultStepsSocket final : public FakeSocketService, public ServiceLifetime {};

struct Registry {
  Journal journal;
  std::shared_ptr<DefaultStepsSocket> socket;
  std::shared_ptr<RecordingBackend> backend;
  std::vector<std::shared_ptr<Service>> services;
  std::shared_ptr<TheServices> registry;

  Registry() {
    ServiceFactories factories;
    factories.slot<StorageService>() = [this] {
      journal.add("create storage");
      auto service = std::make_shared<TheStorageService>("appStorage.json", "sessionStorage.json");
      services.push_back(service);
      return ServiceEntry<StorageService>::of(service);
    };
    factories.slot<TransportServices>() = [this] {
      journal.add("create transport");
      socket = std::make_shared<DefaultStepsSocket>();
      backend = std::make_shared<RecordingBackend>("backend", journal);
      services.push_back(socket);
      services.push_back(backend);
      return ServiceEntry<TransportServices>::of(std::make_shared<TheTransportServices>(socket, backend));
    };
    factories.slot<CommunicationService>() =
        make<RecordingCommunication, CommunicationService>("communication");
    factories.slot<InterProcessCommunicationService>() =
        make<SteplessInterProcessCommunication, InterProcessCommunicationService>("ipc");
    factories.slot<MediaService>() = make<Recording<MediaService>, MediaService>("media");
    factories.slot<LaserPointerService>() =
        make<Stepless<LaserPointerService>, LaserPointerService>("laserPointer");
    factories.slot<ControllerService>() = make<RecordingController, ControllerService>("controller");
    factories.slot<DataModelService>() = [this] {
      journal.add("create dataModel");
      auto service = std::make_shared<TheDataModelService>();
      services.push_back(service);
      return ServiceEntry<DataModelService>::of(service);
    };
    factories.slot<EnhancedLoggingService>() =
        make<Stepless<EnhancedLoggingService>, EnhancedLoggingService>("enhancedLogging");
    factories.slot<FileTransferService>() =
        make<SteplessFileTransfer, FileTransferService>("fileTransfer");
    factories.slot<AccessibilityService>() =
        make<RecordingAccessibility, AccessibilityService>("accessibility");
    registry = TheServices::create(factories);
  }

  template <typename Concrete, typename Protocol>
  std::function<ServiceEntry<Protocol>()> make(const std::string& name) {
    return [this, name] {
      auto service = std::make_shared<Concrete>(name, journal);
      services.push_back(service);
      return ServiceEntry<Protocol>::of(service);
    };
  }
};

std::vector<std::string> messagesOf(const test::LogCapture& capture, std::string_view component) {
  std::vector<std::string> messages;
  for (const auto& entry : capture.entries()) {
    if (entry.component == component) {
      messages.push_back(entry.message);
    }
  }
  return messages;
}

TEST(TheServicesTest, CreatesConnectsAndInitialisesInTheFixedOrders) {
  test::LogCapture capture;
  Registry fixture;
  EXPECT_THAT(fixture.journal.take(),
              testing::ElementsAre(
                  // creation
                  "create storage", "create transport", "create backend", "create communication",
                  "create ipc", "create media", "create laserPointer", "create controller",
                  "create dataModel", "create enhancedLogging", "create fileTransfer", "create accessibility",
                  // initialisation (storage, ipc, data model, enhanced logging, file transfer and laser
                  // pointer have no steps); the socket's default step only logs
                  "initialize backend", "initialize communication", "initialize media",
                  "initialize controller", "initialize accessibility"));

  // The socket's default step is the last line of the pass.
  ASSERT_TRUE(capture.waitFor("Sevice Lifetime",
                              "Initializing service: orvanta::(anonymous namespace)::DefaultStepsSocket"));
  EXPECT_THAT(messagesOf(capture, "The Services"), testing::ElementsAre("Initialize."));
  EXPECT_THAT(
      messagesOf(capture, "Sevice Lifetime"),
      testing::ElementsAre("Initializing service: orvanta::(anonymous namespace)::DefaultStepsSocket"));
  // The transport pass logs its start before the socket's default step.
  std::vector<std::string> order;
  for (const auto& entry : capture.entries()) {
    if (entry.component == "Transport Service" || entry.component == "Sevice Lifetime") {
      order.push_back(entry.message);
    }
  }
  EXPECT_THAT(order, testing::ElementsAre("Initialize", testing::StartsWith("Initializing service: ")));
  for (const auto& entry : capture.entries()) {
    if (entry.component == "The Services" || entry.component == "Sevice Lifetime" ||
        entry.component == "Transport Service") {
      EXPECT_EQ(entry.verbosity, LoggerVerbosity::trace) << entry.message;
    }
  }
}

TEST(TheServicesTest, DisposesInTheFixedOrderAndKeepsTheServices) {
  Registry fixture;
  fixture.journal.take();
  test::LogCapture capture;
  fixture.registry->dispose();
  EXPECT_THAT(fixture.journal.take(),
              testing::ElementsAre("dispose media", "dispose backend", "dispose communication",
                                   "dispose controller", "dispose accessibility"));
  ASSERT_TRUE(capture.waitFor("Sevice Lifetime",
                              "Dispose service: orvanta::(anonymous namespace)::DefaultStepsSocket"));
  EXPECT_THAT(messagesOf(capture, "The Services"), testing::ElementsAre("Dispose."));
  // The back end is disposed before the socket.
  std::vector<std::string> order;
  for (const auto& entry : capture.entries()) {
    if (entry.component == "Transport Service" || entry.component == "Sevice Lifetime") {
      order.push_back(entry.message);
    }
  }
  EXPECT_THAT(order, testing::ElementsAre("Dispose", testing::StartsWith("Dispose service: ")));

  EXPECT_NE(fixture.registry->storage(), nullptr);
  EXPECT_NE(fixture.registry->controller(), nullptr);
  EXPECT_NE(fixture.registry->accessibility(), nullptr);
}

TEST(TheServicesTest, EveryServiceKnowsTheRegistryWithoutKeepingItAlive) {
  Registry fixture;
  EXPECT_EQ(fixture.registry->logging(), &Logging::shared());
  for (const auto& service : fixture.services) {
    EXPECT_EQ(service->serviceProvider(), fixture.registry);
  }
  EXPECT_EQ(fixture.socket->services(), fixture.registry);
  std::weak_ptr<TheServices> weak = fixture.registry;
  fixture.registry.reset();
  EXPECT_TRUE(weak.expired());
  for (const auto& service : fixture.services) {
    EXPECT_EQ(service->serviceProvider(), nullptr);
  }
}

TEST(TheServicesTest, SlotsAreReadAndWrittenIndependently) {
  Registry fixture;
  auto media = fixture.registry->media();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 0; i < 2000; ++i) {
      EXPECT_EQ(fixture.registry->media(), media);
      (void)fixture.registry->storage();
    }
    done = true;
  });
  for (int i = 0; !done.load() && i < 100000; ++i) {
    fixture.registry->set<FileTransferService>(ServiceEntry<FileTransferService>::of(
        std::make_shared<SteplessFileTransfer>("x", fixture.journal)));
  }
  reader.join();
  fixture.registry->set<MediaService>({});
  EXPECT_EQ(fixture.registry->media(), nullptr);
  fixture.registry->dispose();  // an empty slot is skipped
}

// Steps written as members but the base forgotten: the registry could not find them.
class ForgotTheBase final : public ServiceBase, public MediaService {
 public:
  void initialize() {}
  void dispose() {}
};

static_assert(!ServiceLifetimeDeclared<ForgotTheBase>);
static_assert(ServiceLifetimeDeclared<Recording<MediaService>>);
static_assert(ServiceLifetimeDeclared<Stepless<MediaService>>);
static_assert(ServiceLifetimeDeclared<DefaultStepsSocket>);

TEST(TheServicesTest, EverySlotOfTheTableIsReadByItsProtocol) {
  Registry fixture;
  EXPECT_EQ(fixture.registry->get<StorageService>(), fixture.registry->storage());
  EXPECT_NE(fixture.registry->get<ControllerService>(), nullptr);
  EXPECT_EQ(fixture.registry->get<ControllerService>(), fixture.registry->controller());
  EXPECT_EQ(fixture.registry->get<TransportServices>(), fixture.registry->transport());
  fixture.registry->dispose();
}

class CallsTheRegistryWhileCreated final : public ServiceBase, public MediaService {
 public:
  CallsTheRegistryWhileCreated() { (void)TheServices::shared(); }
};

TEST(TheServicesDeathTest, AServiceCallingTheSharedRegistryWhileItIsCreatedIsAClearError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ServiceFactories factories;
        factories.slot<MediaService>() = [] {
          return ServiceEntry<MediaService>::of(std::make_shared<CallsTheRegistryWhileCreated>());
        };
        TheServices::installSharedFactories(std::move(factories));
        (void)TheServices::shared();
      },
      "TheServices::shared\\(\\) called during the creation of the shared registry");
}

}  // namespace
}  // namespace orvanta
