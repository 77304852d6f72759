#include "client/ui/remote_control/remote_control_view_model.h"

#include <QCoreApplication>

#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/services/service_base.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using State = RemoteControlModel::RemoteControlState;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_ui_remote_control_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class FakeLoop final : public ProvidesData<RemoteControlModel> {
 public:
  RemoteControlModel data() const override { return model_.get(); }
  Publisher<RemoteControlModel> dataPublisher() const override { return model_.publisher(); }
  void publish(State state) {
    RemoteControlModel model;
    model.state = state;
    std::thread loop([&] { model_.set(model); });
    loop.join();
  }

 private:
  Published<RemoteControlModel> model_;
};

class FakeControllerService final : public ServiceBase,
                                    public ControllerService,
                                    public DataProviderService,
                                    public EventDispatchService,
                                    public std::enable_shared_from_this<FakeControllerService> {
 public:
  std::shared_ptr<FakeLoop> loop = std::make_shared<FakeLoop>();
  std::vector<RemoteControlUserEvent> sent;

  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }
  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    if (type != typeid(RemoteControlModel))
      return std::nullopt;
    return AnyDataProvider(std::static_pointer_cast<ProvidesData<RemoteControlModel>>(loop));
  }
  void sendUserEvent(std::type_index, std::any event) override { record(std::move(event)); }
  void sendUserEventAsync(std::type_index, std::any event, Completion) override { record(std::move(event)); }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}

 private:
  void record(std::any event) { sent.push_back(std::any_cast<RemoteControlUserEvent>(std::move(event))); }
};

class FakeServices final : public Services {
 public:
  explicit FakeServices(std::shared_ptr<ControllerService> controller) : controller_(std::move(controller)) {}

 protected:
  std::shared_ptr<void> slot(std::size_t index) const override {
    return index == serviceSlotIndex<ControllerService>() ? controller_ : nullptr;
  }

 private:
  std::shared_ptr<ControllerService> controller_;
};

class RemoteControlViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override { application(); }
  std::shared_ptr<FakeControllerService> controller_ = std::make_shared<FakeControllerService>();
  std::shared_ptr<Services> services_ = std::make_shared<FakeServices>(controller_);
};

TEST_F(RemoteControlViewModelTest, RemoteControlIsOnWhileStartedPausedOrInterrupted) {
  RemoteControlViewModel viewModel(services_, false);
  int changes = 0;
  QObject::connect(&viewModel, &RemoteControlViewModel::remoteControlOnChanged, [&] { ++changes; });
  const std::pair<State, bool> rows[] = {
      {State::starting, false}, {State::started, true},  {State::paused, true},   {State::interrupted, true},
      {State::stopping, false}, {State::stopped, false}, {State::initial, false},
  };
  for (const auto& row : rows) {
    const State state = row.first;
    const bool on = row.second;
    SCOPED_TRACE(RemoteControlModel::caseName(state));
    controller_->loop->publish(state);
    ASSERT_TRUE(processEventsUntil([&] { return viewModel.dataModel().state == state; }));
    EXPECT_EQ(viewModel.isRemoteControlOn(), on);
  }
  // Only the edges announce a change: on at started, off at stopping.
  EXPECT_EQ(changes, 2);
}

TEST_F(RemoteControlViewModelTest, PollingAsksAtOnceThenEveryTwoSecondsAndEndsWithTheViewModel) {
  std::atomic<int> asked{0};
  std::atomic<bool> trusted{false};
  auto viewModel = std::make_unique<RemoteControlViewModel>(services_, true, [&] {
    ++asked;
    return trusted.load();
  });
  EXPECT_EQ(asked, 0);  // polling starts from the event loop
  ASSERT_TRUE(processEventsUntil([&] { return asked == 1; }));
  EXPECT_TRUE(viewModel->isPolling());
  EXPECT_FALSE(viewModel->isAccessibilityOn());
  trusted = true;
  ASSERT_TRUE(processEventsUntil([&] { return viewModel->isAccessibilityOn(); }, 5s));
  EXPECT_EQ(asked, 2);
  viewModel.reset();
  const int before = asked;
  processEventsUntil([] { return false; }, 2500ms);
  EXPECT_EQ(asked, before);
}

TEST_F(RemoteControlViewModelTest, WithoutPollingAsksOnceAndSendsTheSettingsRequest) {
  RemoteControlViewModel viewModel(services_, false);
  EXPECT_TRUE(viewModel.isAccessibilityOn());  // X11 trusts every client
  EXPECT_FALSE(viewModel.isPolling());
  viewModel.openAccessibilitySettings();
  ASSERT_EQ(controller_->sent.size(), 1u);
  EXPECT_TRUE(
      std::holds_alternative<RemoteControlUserEvent::OpenAccessibilitySettings>(controller_->sent[0].value));
}

}  // namespace
}  // namespace orvanta
