#include "client/framework/qt/view_model.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/models/state_model.h"
#include "client/framework/services/service_base.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// The test's own application object, made once: view models apply their values through its event loop.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_framework_qt_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

// Runs the main thread's event loop until `done` holds or the time is up.
bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A loop's model as the controller service offers it: published from a thread of the loop's own.
class FakeStateLoop final : public ProvidesData<StateModel> {
 public:
  explicit FakeStateLoop(StateModel initial) : model_(initial) {}
  StateModel data() const override { return model_.get(); }
  Publisher<StateModel> dataPublisher() const override { return model_.publisher(); }

  // Publishes the values one after another on another thread, as a loop does.
  void publishOnLoopThread(std::vector<StateModel> values) {
    std::thread loop([&] {
      for (const auto& value : values)
        model_.set(value);
    });
    loop.join();
  }

 private:
  Published<StateModel> model_;
};

struct SentEvent {
  static constexpr EventCategory eventCategory = EventCategory::user;
  int number = 0;
};

class FakeControllerService final : public ServiceBase,
                                    public ControllerService,
                                    public DataProviderService,
                                    public EventDispatchService,
                                    public std::enable_shared_from_this<FakeControllerService> {
 public:
  void registerLoop(std::shared_ptr<FakeStateLoop> loop) {
    std::lock_guard lock(mutex_);
    loop_ = std::move(loop);
  }
  std::vector<std::type_index> sentTypes() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }

  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    std::lock_guard lock(mutex_);
    if (!loop_ || type != typeid(StateModel))
      return std::nullopt;
    return AnyDataProvider(std::static_pointer_cast<ProvidesData<StateModel>>(loop_));
  }

  void sendUserEvent(std::type_index type, std::any) override { record(type); }
  void sendUserEventAsync(std::type_index type, std::any, Completion) override { record(type); }
  void sendExternalEvent(std::type_index type, std::any) override { record(type); }
  void sendExternalEventAsync(std::type_index type, std::any, Completion) override { record(type); }

 private:
  void record(std::type_index type) {
    std::lock_guard lock(mutex_);
    sent_.push_back(type);
  }

  mutable std::mutex mutex_;
  std::shared_ptr<FakeStateLoop> loop_;
  std::vector<std::type_index> sent_;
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

// Records each applied value and whether it was applied on the main thread.
class RecordingStateViewModel final : public ViewModelWithEvents<SentEvent, StateModel> {
 public:
  using ViewModelWithEvents::ViewModelWithEvents;

  struct Applied {
    StateModel model;
    bool onMainThread = false;
  };
  std::vector<Applied> applied;

 protected:
  void update(const StateModel& model) override {
    applied.push_back({model, isMainThread()});
    ViewModelWithEvents::update(model);
  }
};

class ViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override { application(); }

  std::shared_ptr<FakeControllerService> controller_ = std::make_shared<FakeControllerService>();
  std::shared_ptr<Services> services_ = std::make_shared<FakeServices>(controller_);
};

TEST_F(ViewModelTest, BuiltBeforeItsLoopKeepsTheInitialModelAndSaysWhy) {
  test::LogCapture capture;
  RecordingStateViewModel early(services_);
  EXPECT_TRUE(capture.waitFor("ViewModel", "Failed to get data publisher for StateModel."));
  EXPECT_EQ(early.dataModel(), StateModel{});
  EXPECT_TRUE(early.dataModel().focusOnChat);

  // The loop arrives and publishes; the early view model stays detached while a later one follows.
  auto loop = std::make_shared<FakeStateLoop>(StateModel{false, true});
  controller_->registerLoop(loop);
  RecordingStateViewModel late(services_);
  loop->publishOnLoopThread({StateModel{true, true}});
  // The current value and the published one may reach the main thread as one: the newest is applied.
  ASSERT_TRUE(processEventsUntil([&] { return late.dataModel() == StateModel{true, true}; }));
  EXPECT_TRUE(early.applied.empty());
  EXPECT_EQ(early.dataModel(), StateModel{});
}

// Views need the current state, not every step to it: a burst of values published faster than the main thread
// applies them reaches the view as its newest value, after the values applied before, in publication order. A
// loop that a peer feeds fast cannot pile copies of its model up in the main thread's queue.
TEST_F(ViewModelTest, FollowsTheModelOnTheMainThreadWithTheNewestOfEachBurst) {
  auto loop = std::make_shared<FakeStateLoop>(StateModel{false, false});
  controller_->registerLoop(loop);
  RecordingStateViewModel viewModel(services_);
  // The start value is the loop's current model, before any event has been processed.
  EXPECT_EQ(viewModel.dataModel(), (StateModel{false, false}));
  EXPECT_TRUE(viewModel.applied.empty());

  ASSERT_TRUE(processEventsUntil([&] { return viewModel.applied.size() == 1; }));
  EXPECT_EQ(viewModel.applied[0].model, (StateModel{false, false}));  // the same model once more

  const std::vector<StateModel> changes = {{true, false}, {true, true}, {false, true}};
  loop->publishOnLoopThread(changes);
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.dataModel() == changes.back(); }));
  // Whatever was applied of the burst came in publication order and ended with its newest value.
  ASSERT_GE(viewModel.applied.size(), 2u);
  ASSERT_LE(viewModel.applied.size(), 4u);
  std::size_t next = 0;
  for (std::size_t i = 1; i < viewModel.applied.size(); ++i) {
    while (next < changes.size() && changes[next] != viewModel.applied[i].model)
      ++next;
    ASSERT_LT(next, changes.size()) << "applied out of order: " << i;
  }
  EXPECT_EQ(viewModel.applied.back().model, changes.back());
  for (const auto& applied : viewModel.applied)
    EXPECT_TRUE(applied.onMainThread);

  // Held off the main thread, a burst of a thousand values is applied once.
  const std::size_t before = viewModel.applied.size();
  std::vector<StateModel> burst;
  for (int i = 0; i < 1000; ++i)
    burst.push_back(StateModel{i % 2 == 0, i % 3 == 0});
  burst.push_back(StateModel{true, false});  // unlike the value shown now
  loop->publishOnLoopThread(burst);
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.dataModel() == burst.back(); }));
  EXPECT_LE(viewModel.applied.size() - before, 2u);
}

TEST_F(ViewModelTest, AnnouncesChangesBeforeTheValueChanges) {
  auto loop = std::make_shared<FakeStateLoop>(StateModel{true, false});
  controller_->registerLoop(loop);
  RecordingStateViewModel viewModel(services_);
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.applied.size() == 1; }));

  std::vector<std::pair<std::string, StateModel>> seen;
  QObject::connect(&viewModel, &ViewModelBase::aboutToChange,
                   [&] { seen.emplace_back("before", viewModel.dataModel()); });
  QObject::connect(&viewModel, &ViewModelBase::dataModelChanged,
                   [&] { seen.emplace_back("after", viewModel.dataModel()); });
  loop->publishOnLoopThread({StateModel{false, false}});
  ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen[0], std::make_pair(std::string("before"), StateModel{true, false}));
  EXPECT_EQ(seen[1], std::make_pair(std::string("after"), StateModel{false, false}));
}

TEST_F(ViewModelTest, EndedSubscriptionDropsValuesStillOnTheirWay) {
  auto loop = std::make_shared<FakeStateLoop>(StateModel{true, false});
  controller_->registerLoop(loop);
  {
    RecordingStateViewModel viewModel(services_);
    loop->publishOnLoopThread({StateModel{false, false}, StateModel{false, true}});
    // Destroyed with three values still queued for the main thread.
  }
  RecordingStateViewModel cleared(services_);
  cleared.subscribers().clear();
  loop->publishOnLoopThread({StateModel{true, true}});
  // Runs the queued tasks: none may touch the destroyed view model or reach the cleared one.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(cleared.applied.empty());
  EXPECT_EQ(cleared.dataModel(), (StateModel{false, true}));
}

TEST_F(ViewModelTest, SendingAUserEventDoesNotWaitForTheLoop) {
  RecordingStateViewModel viewModel(services_);
  EXPECT_FALSE(viewModel.processingUserEvent());
  viewModel.send(SentEvent{7});
  EXPECT_EQ(controller_->sentTypes(), std::vector<std::type_index>{typeid(SentEvent)});
  EXPECT_TRUE(viewModel.applied.empty());
}

TEST_F(ViewModelTest, WithoutAControllerServiceStaysDetached) {
  test::LogCapture capture;
  RecordingStateViewModel viewModel(std::make_shared<FakeServices>(nullptr));
  EXPECT_TRUE(capture.waitFor("ViewModel", "Failed to get data publisher for StateModel."));
  viewModel.send(SentEvent{1});  // dropped, no crash
  EXPECT_EQ(viewModel.dataModel(), StateModel{});
}

}  // namespace
}  // namespace orvanta
