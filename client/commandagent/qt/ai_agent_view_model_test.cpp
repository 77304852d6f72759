#include "client/commandagent/qt/ai_agent_view_model.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/view_model_test_support.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using State = AIAgentModel::ElevatedSessionState;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_commandagent_qt_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

using test::processEventsUntilDone;

template <typename M>
using Source = test::PublishedSource<M>;

// The agent's and the session's models, set by the test.
class Models final : public DataProviderService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    if (type == typeid(AIAgentModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<AIAgentModel>>(agent));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    return std::nullopt;
  }
  std::shared_ptr<Source<AIAgentModel>> agent = std::make_shared<Source<AIAgentModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
};

// Records the user events the view model sends.
class Dispatch final : public EventDispatchService {
 public:
  void sendUserEvent(std::type_index type, std::any) override { sent.push_back(type); }
  void sendUserEventAsync(std::type_index type, std::any, Completion) override { sent.push_back(type); }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}
  std::vector<std::type_index> sent;
};

using Controllers = test::TestControllers<Models, Dispatch>;

class AIAgentViewModelTest : public testing::Test {
 protected:
  AIAgentViewModelTest() {
    application();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(controllers); };
    services = TheServices::create(factories);
  }
  ~AIAgentViewModelTest() override { services->dispose(); }

  void enableFeature(bool on) {
    SessionModel session;
    session.sessionConfig.emplace();
    session.sessionConfig->sessionFeatures.aiAgent = on;
    models->session->model.set(session);
  }

  // Publishes the state and waits until the view model has applied it.
  void publish(AIAgentViewModel& viewModel, State state) {
    AIAgentModel model;
    model.elevatedSessionState = state;
    const int before = applied;
    models->agent->model.set(model);
    ASSERT_TRUE(processEventsUntilDone([&] { return applied > before; }));
    (void)viewModel;
  }

  void count(AIAgentViewModel& viewModel) {
    QObject::connect(&viewModel, &AIAgentViewModel::flagsChanged, [this] { ++applied; });
  }

  std::shared_ptr<Controllers> controllers = std::make_shared<Controllers>();
  std::shared_ptr<Models> models = controllers->models;
  std::shared_ptr<TheServices> services;
  ManualMainQueue mainQueue;
  int applied = 0;
};

TEST_F(AIAgentViewModelTest, PasswordBannerComesHalfASecondIntoTheWaitUnlessTheWaitEnds) {
  enableFeature(true);
  AIAgentViewModel viewModel(services, mainQueue, nullptr);
  count(viewModel);
  ASSERT_TRUE(processEventsUntilDone([&] { return viewModel.isFeatureEnabled(); }));

  // The wait starts (no flag changes yet, so wait on the debounce instead).
  AIAgentModel waiting;
  waiting.elevatedSessionState = State::waitingForPassword();
  models->agent->model.set(waiting);
  ASSERT_TRUE(processEventsUntilDone([&] { return viewModel.passwordPromptDebounceRunning(); }));
  mainQueue.advance(400ms);
  EXPECT_FALSE(viewModel.showElevatedPasswordPrompt());
  // A repeated "waiting" does not restart the wait.
  AIAgentModel waitingAgain = waiting;
  waitingAgain.commands.push_back({});
  models->agent->model.set(waitingAgain);
  const auto settle = std::chrono::steady_clock::now() + 200ms;
  while (std::chrono::steady_clock::now() < settle)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(viewModel.showElevatedPasswordPrompt());
  mainQueue.advance(100ms);
  ASSERT_TRUE(processEventsUntilDone([&] { return viewModel.showElevatedPasswordPrompt(); }));
  EXPECT_EQ(viewModel.visibleBanner(), "elevatedPassword");

  // Refused automation replaces the password banner.
  publish(viewModel, State::terminalAutomationDenied());
  EXPECT_FALSE(viewModel.showElevatedPasswordPrompt());
  EXPECT_EQ(viewModel.visibleBanner(), "terminalAutomation");

  // A failure clears both and keeps its reason.
  publish(viewModel, State::failed("no sudo"));
  EXPECT_EQ(viewModel.visibleBanner(), "none");
  EXPECT_EQ(viewModel.elevatedSessionFailureMessage(), "no sudo");

  viewModel.openTerminal();
  EXPECT_EQ(controllers->dispatch->sent, std::vector<std::type_index>{typeid(AIAgentUserEvent)});
}

TEST_F(AIAgentViewModelTest, AWaitThatEndsEarlyNeverShowsTheBanner) {
  enableFeature(true);
  AIAgentViewModel viewModel(services, mainQueue, nullptr);
  AIAgentModel waiting;
  waiting.elevatedSessionState = State::waitingForPassword();
  models->agent->model.set(waiting);
  ASSERT_TRUE(processEventsUntilDone([&] { return viewModel.passwordPromptDebounceRunning(); }));
  AIAgentModel ready;
  ready.elevatedSessionState = State::ready();
  models->agent->model.set(ready);
  ASSERT_TRUE(processEventsUntilDone([&] { return !viewModel.passwordPromptDebounceRunning(); }));
  mainQueue.advance(1s);
  QCoreApplication::processEvents();
  EXPECT_FALSE(viewModel.showElevatedPasswordPrompt());
  EXPECT_EQ(viewModel.visibleBanner(), "none");
}

TEST_F(AIAgentViewModelTest, NoBannerWhileTheSessionRunsNoAgent) {
  enableFeature(false);
  AIAgentViewModel viewModel(services, mainQueue, nullptr);
  count(viewModel);
  publish(viewModel, State::terminalAutomationDenied());
  EXPECT_TRUE(viewModel.showTerminalAutomationPrompt());
  EXPECT_EQ(viewModel.visibleBanner(), "none");
}

}  // namespace
}  // namespace orvanta
