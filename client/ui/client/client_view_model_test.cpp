#include "client/ui/client/client_view_model.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using State = ClientModel::ClientState;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_ui_client_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

template <typename M>
class Source final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

// The client loop's model as the test publishes it, and the session model the countdown reads.
class Loops final : public ServiceBase,
                    public ControllerService,
                    public DataModelService,
                    public DataProviderService,
                    public EventDispatchService,
                    public std::enable_shared_from_this<Loops> {
 public:
  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(ClientModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ClientModel>>(client));
    if (providesSession && type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    return std::nullopt;
  }

  void sendUserEvent(std::type_index, std::any) override {}
  void sendUserEventAsync(std::type_index, std::any, Completion) override {}
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}

  void setAutoCloseDuration(std::optional<std::int64_t> seconds) {
    SessionModel model;
    if (seconds) {
      model.sessionData = SupportData{};
      model.sessionData->config = SupportData::Config{};
      model.sessionData->config->sessionfeatures = SupportData::Config::Sessionfeatures{};
      model.sessionData->config->sessionfeatures->auto_close_duration = *seconds;
    }
    session->model.set(model);
    providesSession = true;
  }

  std::shared_ptr<Source<ClientModel>> client = std::make_shared<Source<ClientModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
  bool providesSession = false;
};

class ClientViewModelTest : public ::testing::Test {
 protected:
  ClientViewModelTest() {
    application();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(loops); };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(loops); };
    services = TheServices::create(factories);
  }
  ~ClientViewModelTest() override {
    viewModel.reset();
    services->dispose();
  }

  void make(bool granted = true) {
    updates_ = 0;
    viewModel = std::make_unique<ClientViewModel>(
        services, ClientViewModel::Dependencies{mainQueue, [granted] { return granted; },
                                                [this] { ++permissionRequests; }});
    QObject::connect(viewModel.get(), &ViewModelBase::dataModelChanged, [this] { ++updates_; });
    // The current model arrives first.
    ASSERT_TRUE(processEventsUntil([&] { return updates_ >= 1; }));
  }

  // Publishes a client state and waits until the view model has applied it.
  void show(State state) {
    const int before = updates_;
    ClientModel model;
    model.state = std::move(state);
    loops->client->model.set(model);
    ASSERT_TRUE(processEventsUntil([&] { return updates_ > before; }));
  }

  std::shared_ptr<Loops> loops = std::make_shared<Loops>();
  std::shared_ptr<TheServices> services;
  ManualMainQueue mainQueue;
  std::unique_ptr<ClientViewModel> viewModel;
  int permissionRequests = 0;

 private:
  int updates_ = 0;
};

TEST_F(ClientViewModelTest, ConfiguredCountdownWalksTheTenthsDownAndTheSecondsFollow) {
  loops->setAutoCloseDuration(5);
  make();
  show(State::sessionEnded(true));
  EXPECT_TRUE(viewModel->autoClosing());
  EXPECT_EQ(viewModel->autoCloseRemainingDuration(), 5);
  EXPECT_EQ(viewModel->autoCloseRemainingDurationFine(), 5.0f);
  EXPECT_EQ(viewModel->autoCloseFineDurationSteps(), 50);

  // A second end while it runs changes nothing.
  show(State::sessionEnded(true));
  EXPECT_EQ(viewModel->autoCloseFineDurationSteps(), 50);

  for (int tick = 1; tick <= 50; ++tick) {
    mainQueue.advance(ClientViewModel::kFineInterval);
    const float fine = *viewModel->autoCloseRemainingDurationFine();
    EXPECT_NEAR(fine, (50 - tick) / 10.0, 1e-6) << tick;
    EXPECT_GE(fine, 0.0f) << tick;
    EXPECT_EQ(viewModel->autoCloseRemainingDuration(), static_cast<int>(std::ceil(fine))) << tick;
  }
  EXPECT_EQ(viewModel->autoCloseRemainingDuration(), 0);
  EXPECT_FALSE(viewModel->autoCloseTimerRunning());
  mainQueue.advance(1s);
  EXPECT_EQ(viewModel->autoCloseRemainingDurationFine(), 0.0f);
  EXPECT_EQ(mainQueue.pendingCount(), 0u);
  // The values stay; only an end without a countdown clears the flag.
  EXPECT_TRUE(viewModel->autoClosing());
  show(State::sessionEnded(false));
  EXPECT_FALSE(viewModel->autoClosing());
}

TEST_F(ClientViewModelTest, TheLoopsCountdownStartsOneTimerAndOnlyMovesTheSeconds) {
  make();
  show(State::autoclosing(10));
  EXPECT_TRUE(viewModel->autoClosing());
  EXPECT_EQ(viewModel->autoCloseRemainingDuration(), 10);
  EXPECT_EQ(mainQueue.pendingCount(), 1u);
  mainQueue.advance(500ms);
  EXPECT_NEAR(*viewModel->autoCloseRemainingDurationFine(), 9.5, 1e-6);

  show(State::autoclosing(9));
  EXPECT_EQ(viewModel->autoCloseRemainingDuration(), 9);
  EXPECT_EQ(mainQueue.pendingCount(), 1u);  // still the one timer
  EXPECT_NEAR(*viewModel->autoCloseRemainingDurationFine(), 9.5, 1e-6);
  mainQueue.advance(100ms);
  EXPECT_NEAR(*viewModel->autoCloseRemainingDurationFine(), 9.4, 1e-6);
  EXPECT_EQ(viewModel->autoCloseRemainingDuration(), 9);  // the loop's value, not the tenths'

  mainQueue.advance(10s);
  EXPECT_NEAR(*viewModel->autoCloseRemainingDurationFine(), 0.0, 1e-6);
  EXPECT_FALSE(viewModel->autoCloseTimerRunning());
}

TEST_F(ClientViewModelTest, AnEndWithoutAConfiguredCountdownIsNotAutoClosing) {
  struct Case {
    const char* name;
    std::optional<std::optional<std::int64_t>> duration;  // outer none: no session model
  };
  const Case cases[] = {
      {"no session model", std::nullopt},
      {"no support data", std::optional<std::int64_t>{}},
      {"a duration of 0", std::optional<std::int64_t>{0}},
      {"a negative duration", std::optional<std::int64_t>{-3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loops->providesSession = false;
    if (c.duration)
      loops->setAutoCloseDuration(*c.duration);
    loops->client->model.set(ClientModel{});
    make();
    show(State::sessionEnded(true));
    EXPECT_FALSE(viewModel->autoClosing());
    EXPECT_FALSE(viewModel->autoCloseTimerRunning());
    viewModel.reset();
  }
}

TEST_F(ClientViewModelTest, ScreenRecordingIsAskedForOnlyWhenNotGrantedAtLaunch) {
  make(true);
  EXPECT_TRUE(viewModel->canRecordScreenOnLaunch());
  EXPECT_EQ(permissionRequests, 0);
  viewModel.reset();
  make(false);
  EXPECT_FALSE(viewModel->canRecordScreenOnLaunch());
  EXPECT_EQ(permissionRequests, 1);
}

TEST_F(ClientViewModelTest, TicksQueuedWhenTheViewModelGoesAwayDoNothing) {
  make();
  show(State::autoclosing(2));
  viewModel.reset();
  mainQueue.advance(1s);  // would touch a destroyed view model
  SUCCEED();
}

}  // namespace
}  // namespace orvanta
