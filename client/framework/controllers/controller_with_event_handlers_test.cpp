#include "client/framework/controllers/controller_with_event_handlers.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::eventually;

// A model named like a real loop model, so the thread label can be checked against the real rule.
struct StateModel {
  static constexpr std::string_view typeName = "StateModel";
  std::vector<std::string> seen;
  int counter = 0;
  std::string stateDescription() const { return std::to_string(counter); }
  bool operator==(const StateModel&) const = default;
};

struct TestUserEvent {
  static constexpr EventCategory eventCategory = EventCategory::user;
  struct Record {
    std::string text;
  };
  struct RecordThenEffect {
    std::string text;
  };
  struct Increment {};
  std::variant<Record, RecordThenEffect, Increment> value;
};

struct TestFeedbackEvent {
  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  struct Fed {
    std::string text;
  };
  std::variant<Fed> value;
};

struct TestExternalEvent {
  static constexpr EventCategory eventCategory = EventCategory::external;
  struct Note {
    std::string text;
  };
  std::variant<Note> value;
};

struct TestEffect {
  struct FeedBackSync {
    std::string text;
  };
  struct FeedBackAsync {
    std::string text;
  };
  struct Unhandled {};
  std::variant<FeedBackSync, FeedBackAsync, Unhandled> value;
};

class TestController final : public ControllerWithEventHandlers<StateModel,
                                                                TestUserEvent,
                                                                TestFeedbackEvent,
                                                                TestExternalEvent,
                                                                TestEffect> {
 public:
  explicit TestController(ConstructionKey key,
                          ThreadDispatchQueue::Options options = {},
                          std::vector<TestEffect> startingEffects = {})
      : ControllerWithEventHandlers(key, std::move(options)), startingEffects_(std::move(startingEffects)) {}

  ControllerKind kind() const override { return ControllerKind::state; }

  std::string threadNameSeenByReducer() const {
    std::lock_guard<std::mutex> guard(lock_);
    return threadName_;
  }

 protected:
  Result updateForUserEvent(const StateModel& model, const TestUserEvent& event) override {
    rememberThreadName();
    StateModel next = model;
    if (auto* record = std::get_if<TestUserEvent::Record>(&event.value)) {
      next.seen.push_back("user:" + record->text);
      return Result::next(next);
    }
    if (auto* record = std::get_if<TestUserEvent::RecordThenEffect>(&event.value)) {
      next.seen.push_back("user:" + record->text);
      return Result::next(
          next, {TestEffect{TestEffect::FeedBackSync{record->text}}, TestEffect{TestEffect::Unhandled{}},
                 TestEffect{TestEffect::FeedBackAsync{record->text}}});
    }
    next.counter += 1;
    return Result::next(next);
  }

  Result updateForFeedbackEvent(const StateModel& model, const TestFeedbackEvent& event) override {
    StateModel next = model;
    next.seen.push_back("feedback:" + std::get<TestFeedbackEvent::Fed>(event.value).text);
    return Result::next(next);
  }

  Result updateForExternalEvent(const StateModel& model, const TestExternalEvent& event) override {
    StateModel next = model;
    next.seen.push_back("external:" + std::get<TestExternalEvent::Note>(event.value).text);
    return Result::next(next);
  }

  std::vector<TestEffect> startingEffects(const StateModel&) override { return startingEffects_; }

  EffectRouter<TestEffect> effectRouter() override {
    EffectRouter<TestEffect> router;
    auto weak = weakSelf<TestController>();
    router.on<TestEffect::FeedBackSync>([weak](const TestEffect::FeedBackSync& effect) {
      if (auto self = weak.lock())
        self->dispatchEventSync(TestFeedbackEvent{TestFeedbackEvent::Fed{"sync " + effect.text}});
    });
    router.on<TestEffect::FeedBackAsync>([weak](const TestEffect::FeedBackAsync& effect) {
      if (auto self = weak.lock())
        self->dispatchEvent(TestFeedbackEvent{TestFeedbackEvent::Fed{"async " + effect.text}});
    });
    return router;
  }

 private:
  void rememberThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> guard(lock_);
    threadName_ = name;
  }

  const std::vector<TestEffect> startingEffects_;
  mutable std::mutex lock_;
  std::string threadName_;
};

// A loop with placeholders for two event kinds and no reducer overrides.
class QuietController final : public ControllerWithEventHandlers<StateModel,
                                                                 NoUserEvent,
                                                                 NoEffectsFeedbackEvent,
                                                                 TestExternalEvent,
                                                                 TestEffect> {
 public:
  explicit QuietController(ConstructionKey key) : ControllerWithEventHandlers(key) {}
};

// A loop whose reducer is a free function: it counts every event, whatever its kind.
using CountingBase =
    ControllerWithEventHandlers<StateModel, TestUserEvent, TestFeedbackEvent, TestExternalEvent, TestEffect>;

CountingBase::Result countEvents(const StateModel& model, const CountingBase::Event& event) {
  StateModel next = model;
  next.counter += 1;
  next.seen.push_back("kind " + std::to_string(event.value.index()));
  return CountingBase::Result::next(next);
}

class CountingController final : public CountingBase {
 public:
  explicit CountingController(ConstructionKey key) : CountingBase(key, &countEvents) {}

 protected:
  // Never called: the reducer takes every event.
  Result updateForUserEvent(const StateModel&, const TestUserEvent&) override { return {}; }
};

TestUserEvent record(std::string text) {
  return TestUserEvent{TestUserEvent::Record{std::move(text)}};
}

TEST(ControllerWithEventHandlersTest, ControllerOfStateModelRunsOnStateModelThread) {
  auto controller = makeController<TestController>();
  EXPECT_EQ(controller->dispatchQueue().label(), "StateModel Thread");
  controller->dispatchEventSync(record("a"));
  // The operating system keeps the first 15 characters.
  EXPECT_EQ(controller->threadNameSeenByReducer(), "StateModel Thre");
  EXPECT_EQ(displayName(controller->kind()), "State Controller");
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, EventDispatchedRightAfterConstructionMeetsTheInitialModel) {
  auto controller = makeController<TestController>();
  controller->dispatchEvent(record("first"));
  controller->dispatchEventSync(record("second"));
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:first", "user:second"}));
  EXPECT_TRUE(controller->hasRunningLoop());
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, StartingEffectsRunBeforeTheFirstEvent) {
  auto controller = makeController<TestController>(
      ThreadDispatchQueue::Options{}, std::vector<TestEffect>{TestEffect{TestEffect::FeedBackSync{"start"}}});
  controller->dispatchEventSync(record("first"));
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"feedback:sync start", "user:first"}));
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, AFreeReducerTakesEveryEventOfEveryKind) {
  auto controller = makeController<CountingController>();
  controller->dispatchEventSync(record("a"));
  controller->dispatchEventSync(TestExternalEvent{TestExternalEvent::Note{"b"}});
  controller->dispatchEventSync(TestFeedbackEvent{TestFeedbackEvent::Fed{"c"}});
  EXPECT_EQ(controller->model().counter, 3);
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"kind 0", "kind 2", "kind 1"}));
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, EachKindReachesItsOwnReducer) {
  auto controller = makeController<TestController>();
  controller->dispatchEventSync(record("u"));
  controller->dispatchEventSync(TestFeedbackEvent{TestFeedbackEvent::Fed{"f"}});
  controller->dispatchEventSync(TestExternalEvent{TestExternalEvent::Note{"x"}});
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:u", "feedback:f", "external:x"}));
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, SyncDispatchFromAnEffectHandlerRunsRightAfterTheCurrentEvent) {
  auto controller = makeController<TestController>();
  controller->dispatchEventSync(TestUserEvent{TestUserEvent::RecordThenEffect{"e"}});
  // The effect handler's sync dispatch did not deadlock and was processed right after the event that caused
  // it, before the outer sync dispatch returned; the async one follows through the queue.
  auto seen = controller->model().seen;
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], "user:e");
  EXPECT_EQ(seen[1], "feedback:sync e");
  controller->dispatchEventSync(record("after"));
  EXPECT_EQ(controller->model().seen,
            (std::vector<std::string>{"user:e", "feedback:sync e", "feedback:async e", "user:after"}));
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, ModelSubscribersHearEveryModelOnTheControllerThread) {
  auto controller = makeController<TestController>();
  std::mutex lock;
  std::vector<int> counters;
  std::vector<bool> onControllerThread;
  auto subscription = controller->modelPublisher().dropFirst().sink([&](const StateModel& model) {
    std::lock_guard<std::mutex> guard(lock);
    counters.push_back(model.counter);
    onControllerThread.push_back(controller->dispatchQueue().isCurrent());
  });
  for (int i = 0; i < 3; ++i)
    controller->dispatchEvent(TestUserEvent{TestUserEvent::Increment{}});
  controller->dispatchEventSync(TestUserEvent{TestUserEvent::Increment{}});
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(onControllerThread, (std::vector<bool>{true, true, true, true}));
  subscription.cancel();
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, DelayedEventsWaitTheMagnitudeOfTheirDelay) {
  auto scheduler = std::make_shared<ManualScheduler>();
  auto controller = makeController<TestController>(ThreadDispatchQueue::Options{.scheduler = scheduler});
  controller->dispatchEvent(record("half"), {}, 0.5);
  controller->dispatchEvent(record("minus two"), {}, -2);
  controller->dispatchEvent(record("now"), {}, 0);
  TimerHandle cancelled = controller->dispatchEvent(record("cancelled"), {}, 0.5);
  EXPECT_TRUE(cancelled.cancel());
  controller->dispatchEventSync(record("sync"));
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:now", "user:sync"}));

  scheduler->advance(499ms);
  controller->dispatchEventSync(record("mark1"));
  scheduler->advance(1ms);
  controller->dispatchEventSync(record("mark2"));
  scheduler->advance(1499ms);
  controller->dispatchEventSync(record("mark3"));
  scheduler->advance(1ms);
  controller->dispatchEventSync(record("mark4"));
  EXPECT_EQ(controller->model().seen,
            (std::vector<std::string>{"user:now", "user:sync", "user:mark1", "user:half", "user:mark2",
                                      "user:mark3", "user:minus two", "user:mark4"}));
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, CompletionIsCalledOnceOnTheControllerThreadAlsoWithoutLoop) {
  auto controller = makeController<TestController>();
  std::atomic<int> calls{0};
  std::atomic<bool> onControllerThread{false};
  controller->dispatchEvent(record("x"), [&] {
    onControllerThread = controller->dispatchQueue().isCurrent();
    ++calls;
  });
  controller->dispatchEventSync(record("barrier"));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(onControllerThread.load());

  // A task already queued when the loop is released still completes, without reaching a loop.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  controller->dispatchQueue().async([released] { released.wait(); });
  std::atomic<int> lateCalls{0};
  controller->dispatchEvent(record("queued"), [&] { ++lateCalls; });
  std::thread stopper([&] { controller->stop(); });
  ASSERT_TRUE(eventually([&] { return !controller->hasRunningLoop(); }));
  release.set_value();
  stopper.join();
  // Either the queued task ran after the loop was released (completion called once) or the queue stopped
  // first (never called); never twice, and the event never reached a loop.
  EXPECT_LE(lateCalls.load(), 1);
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:x", "user:barrier"}));
}

TEST(ControllerWithEventHandlersTest, NothingIsProcessedOrCompletedAfterStop) {
  auto controller = makeController<TestController>();
  controller->dispatchEventSync(record("before"));
  controller->stop();
  EXPECT_FALSE(controller->hasRunningLoop());
  std::atomic<int> completions{0};
  controller->dispatchEvent(record("async"), [&] { ++completions; });
  controller->dispatchEventSync(record("sync"));  // returns at once
  controller->typedUserEventHandler()->handle(record("handled"));
  EXPECT_EQ(completions.load(), 0);
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:before"}));
}

TEST(ControllerWithEventHandlersTest, PlaceholderKindsOfferNoHandlerAndDefaultReducersChangeNothing) {
  auto quiet = makeController<QuietController>();
  EXPECT_EQ(quiet->userEventHandler(), nullptr);
  EXPECT_EQ(quiet->typedUserEventHandler(), nullptr);
  ASSERT_NE(quiet->externalEventHandler(), nullptr);
  EXPECT_EQ(quiet->externalEventHandler()->eventType(), std::type_index(typeid(TestExternalEvent)));

  std::atomic<int> observed{0};
  auto subscription = quiet->modelPublisher().dropFirst().sink([&](const StateModel&) { ++observed; });
  quiet->typedExternalEventHandler()->handle(TestExternalEvent{TestExternalEvent::Note{"x"}});
  EXPECT_EQ(observed.load(), 0);
  EXPECT_EQ(quiet->model(), StateModel{});
  EXPECT_EQ(displayName(quiet->kind()), "Unknown Controller");
  quiet->stop();
}

TEST(ControllerWithEventHandlersTest, HandlersDeliverToTheirControllerAndOutliveItHarmlessly) {
  auto controller = makeController<TestController>();
  auto first = controller->userEventHandler();
  auto second = controller->userEventHandler();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->eventType(), std::type_index(typeid(TestUserEvent)));
  EXPECT_NE(first->eventType(), std::type_index(typeid(TestExternalEvent)));

  first->handle(std::any(record("one")));  // returns after processing
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:one"}));

  std::promise<void> completed;
  second->handleAsync(std::any(record("two")), [&] { completed.set_value(); });
  ASSERT_EQ(completed.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:one", "user:two"}));

  // An event of another type is never given to the typed handler.
  first->handle(std::any(TestExternalEvent{TestExternalEvent::Note{"wrong"}}));

  auto external = controller->externalEventHandler();
  external->handle(std::any(TestExternalEvent{TestExternalEvent::Note{"three"}}));
  EXPECT_EQ(controller->model().seen, (std::vector<std::string>{"user:one", "user:two", "external:three"}));

  controller->stop();
  controller.reset();
  bool completionCalled = false;
  first->handleAsync(std::any(record("gone")), [&] { completionCalled = true; });
  first->handle(std::any(record("gone")));
  EXPECT_FALSE(completionCalled);
}

TEST(ControllerWithEventHandlersTest, AnyDataProviderReadsTheCurrentModelEachTime) {
  auto controller = makeController<TestController>();
  std::optional<AnyDataProvider> provider = controller->anyDataProvider();
  ASSERT_TRUE(provider.has_value());
  EXPECT_EQ(provider->dataType(), std::type_index(typeid(StateModel)));
  EXPECT_NE(provider->dataType(), std::type_index(typeid(int)));

  controller->dispatchEventSync(TestUserEvent{TestUserEvent::Increment{}});
  EXPECT_EQ(provider->getData<StateModel>()->counter, 1);
  controller->dispatchEventSync(TestUserEvent{TestUserEvent::Increment{}});
  EXPECT_EQ(provider->getData<StateModel>()->counter, 2);
  EXPECT_FALSE(provider->getData<int>().has_value());

  std::optional<Publisher<StateModel>> publisher = provider->getPublisher<StateModel>();
  ASSERT_TRUE(publisher.has_value());
  int first = -1;
  publisher->sink([&](const StateModel& model) { first = model.counter; });
  EXPECT_EQ(first, 2);
  controller->stop();
}

TEST(ControllerWithEventHandlersTest, LastOwnerReleasedOnTheControllerThreadDoesNotJoinItself) {
  auto controller = makeController<TestController>();
  std::promise<void> done;
  std::promise<void> outsideReleased;
  std::weak_ptr<TestController> weak = controller;
  // The task becomes the last owner and lets go on the controller's own thread.
  controller->dispatchQueue().async(
      [owner = controller, &done, released = outsideReleased.get_future().share()]() mutable {
        released.wait();
        owner.reset();
        done.set_value();
      });
  controller.reset();
  outsideReleased.set_value();
  ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(eventually([&] { return weak.expired(); }));
}

}  // namespace
}  // namespace orvanta
