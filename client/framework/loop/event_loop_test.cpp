#include "client/framework/loop/event_loop.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/loop/effect_router.h"
#include "base/log/log.h"

namespace orvanta {
namespace {

struct Effect {
  struct Say {
    std::string text;
  };
  struct Send {
    int event;
  };
  struct Ignored {};
  std::variant<Say, Send, Ignored> value;
};

using Result = UpdateResult<int, Effect>;
using Loop = EventLoop<int, int, Effect>;

// Events are ints: a positive one adds itself to the model and asks for the effects the table gives; 0
// changes nothing.
struct Fixture {
  std::vector<std::string> journal;
  std::unique_ptr<Loop> loop;

  explicit Fixture(std::function<std::vector<Effect>(int)> effectsFor) {
    EffectRouter<Effect> router;
    router.on<Effect::Say>([this](const Effect::Say& say) { journal.push_back("effect " + say.text); });
    router.on<Effect::Send>([this](const Effect::Send& send) {
      journal.push_back("effect send " + std::to_string(send.event));
      loop->dispatch(send.event);
      journal.push_back("effect send returned");
    });
    loop = std::make_unique<Loop>(
        [this, effectsFor](const int& model, const int& event) {
          journal.push_back("update " + std::to_string(event) + " on " + std::to_string(model));
          if (event == 0)
            return Result::noChange();
          return Result::next(model + event, effectsFor(event));
        },
        std::move(router).toEffectHandler());
    loop->addObserver([this](const int& model) { journal.push_back("observe " + std::to_string(model)); });
  }
};

TEST(EventLoopTest, EachEventIsUpdatedObservedThenItsEffectsRunInOrder) {
  Fixture f([](int event) {
    return std::vector<Effect>{Effect{Effect::Say{"a" + std::to_string(event)}}, Effect{Effect::Ignored{}},
                               Effect{Effect::Say{"b" + std::to_string(event)}}};
  });
  f.loop->start(10);
  f.loop->dispatch(1);
  f.loop->dispatch(0);
  EXPECT_EQ(f.journal, (std::vector<std::string>{"update 1 on 10", "observe 11", "effect a1", "effect b1",
                                                 "update 0 on 11"}));
  EXPECT_EQ(f.loop->model(), 11);
}

TEST(EventLoopTest, EventsDispatchedDuringProcessingRunRightAfterBeforeTheOuterDispatchReturns) {
  Fixture f([](int event) {
    if (event == 1)
      return std::vector<Effect>{Effect{Effect::Send{2}}, Effect{Effect::Say{"after send"}}};
    return std::vector<Effect>{};
  });
  f.loop->start(0);
  f.loop->dispatch(1);
  f.journal.push_back("outer returned");
  EXPECT_EQ(f.journal,
            (std::vector<std::string>{"update 1 on 0", "observe 1", "effect send 2", "effect send returned",
                                      "effect after send", "update 2 on 1", "observe 3", "outer returned"}));
}

TEST(EventLoopTest, EventsBeforeStartWaitForItAndStartingEffectsRunFirst) {
  Fixture f([](int) { return std::vector<Effect>{}; });
  f.loop->dispatch(5);
  EXPECT_TRUE(f.journal.empty());
  EXPECT_FALSE(f.loop->model().has_value());
  f.loop->start(100, {Effect{Effect::Say{"start"}}});
  f.loop->start(0);  // ignored
  EXPECT_EQ(f.journal, (std::vector<std::string>{"effect start", "update 5 on 100", "observe 105"}));
}

TEST(EventLoopTest, LoggerHearsStartAndEveryUpdate) {
  struct RecordingLogger final : LoopLogger<int, int, Effect> {
    explicit RecordingLogger(std::vector<std::string>& lines) : lines(lines) {}
    void loopWillStart(const int& model) override { lines.push_back("willStart " + std::to_string(model)); }
    void loopDidStart(const int& model, const std::vector<Effect>& effects) override {
      lines.push_back("didStart " + std::to_string(model) + " effects " + std::to_string(effects.size()));
    }
    void loopWillUpdate(const int& model, const int& event) override {
      lines.push_back("willUpdate " + std::to_string(model) + " " + std::to_string(event));
    }
    void loopDidUpdate(const int& model, const int& event, const Result& result) override {
      lines.push_back("didUpdate " + std::to_string(model) + " " + std::to_string(event) + " -> " +
                      (result.model ? std::to_string(*result.model) : "none"));
    }
    std::vector<std::string>& lines;
  };
  std::vector<std::string> lines;
  Loop loop([](const int& model, const int& event) { return event ? Result::next(model + event) : Result{}; },
            {}, std::make_unique<RecordingLogger>(lines));
  loop.start(1);
  loop.dispatch(2);
  loop.dispatch(0);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"willStart 1", "didStart 1 effects 0", "willUpdate 1 2",
                                      "didUpdate 1 2 -> 3", "willUpdate 3 0", "didUpdate 3 0 -> none"}));
}

TEST(EventLoopTest, ObserversAddedDuringNotificationHearOnlyLaterModels) {
  struct State {
    std::unique_ptr<Loop> loop;
    std::vector<std::string> heard;
    bool added = false;
  } state;
  state.loop = std::make_unique<Loop>(
      [](const int& model, const int& event) { return Result::next(model + event); }, Loop::EffectHandler{});
  // The observer captures one pointer, so it lives inside the observer list itself. It adds enough observers
  // to move that list's storage and reads its capture afterwards.
  State* shared = &state;
  state.loop->addObserver([shared](const int& model) {
    if (!shared->added) {
      shared->added = true;
      for (int index = 0; index < 64; ++index) {
        shared->loop->addObserver([shared, index](const int& next) {
          if (index == 63)
            shared->heard.push_back("late " + std::to_string(next));
        });
      }
    }
    shared->heard.push_back("first " + std::to_string(model));
  });
  state.loop->start(0);
  state.loop->dispatch(1);
  state.loop->dispatch(2);
  EXPECT_EQ(state.heard, (std::vector<std::string>{"first 1", "first 3", "late 3"}));
}

// Records what the platform log sink receives while it lives.
struct SinkCapture {
  SinkCapture() {
    platform::setLogSink(
        [this](platform::LogLevel level, std::string_view component, std::string_view message) {
          std::lock_guard<std::mutex> guard(lock);
          if (level == platform::LogLevel::error)
            errors.push_back(std::string(component) + ": " + std::string(message));
        });
  }
  ~SinkCapture() { platform::setLogSink({}); }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> guard(lock);
    return errors;
  }
  std::mutex lock;
  std::vector<std::string> errors;
};

TEST(EventLoopTest, AnEventThatThrowsIsLoggedTheModelStaysAndLaterEventsAreProcessed) {
  SinkCapture capture;
  std::vector<std::string> journal;
  // -1 throws in the update, -2 asks for an effect that throws, -3 throws in an observer after the update.
  EffectRouter<Effect> router;
  router.on<Effect::Say>([&](const Effect::Say& say) {
    if (say.text == "throw")
      throw std::runtime_error("effect failed");
    journal.push_back("effect " + say.text);
  });
  Loop loop(
      [](const int& model, const int& event) {
        if (event == -1)
          throw std::runtime_error("value arrived as text");
        if (event == -2)
          return Result::next(model + 100, {Effect{Effect::Say{"throw"}}, Effect{Effect::Say{"skipped"}}});
        if (event == -3)
          return Result::next(model + 1000);
        return Result::next(model + event, {Effect{Effect::Say{std::to_string(event)}}});
      },
      std::move(router).toEffectHandler(), nullptr, "Test Loop");
  loop.addObserver([](const int& model) {
    if (model == 1101)
      throw 7;
  });
  loop.start(0);
  EXPECT_NO_THROW(loop.dispatch(-1));
  EXPECT_EQ(loop.model(), 0);  // the last good model
  loop.dispatch(1);
  EXPECT_EQ(loop.model(), 1);
  EXPECT_NO_THROW(loop.dispatch(-2));
  EXPECT_EQ(loop.model(), 101);  // the update was good; its failing effect stops only its own event
  EXPECT_NO_THROW(loop.dispatch(-3));
  loop.dispatch(2);
  EXPECT_EQ(loop.model(), 1103);
  EXPECT_EQ(journal, (std::vector<std::string>{"effect 1", "effect 2"}));

  const auto errors = capture.lines();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("Test Loop"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("value arrived as text"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("effect failed"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("not a std::exception"), std::string::npos) << errors[2];
}

TEST(EventLoopTest, AStartingEffectThatThrowsLeavesTheLoopStartedAndNotBusy) {
  SinkCapture capture;
  EffectRouter<Effect> router;
  router.on<Effect::Say>([](const Effect::Say&) { throw std::runtime_error("start effect"); });
  Loop loop([](const int& model, const int& event) { return Result::next(model + event); },
            std::move(router).toEffectHandler(), nullptr, "Test Loop");
  loop.dispatch(2);
  EXPECT_NO_THROW(loop.start(1, {Effect{Effect::Say{"x"}}}));
  EXPECT_EQ(loop.model(), 3);
  loop.dispatch(4);
  EXPECT_EQ(loop.model(), 7);
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(EffectRouterTest, RoutesByCaseAndDropsCasesWithoutHandler) {
  std::vector<std::string> calls;
  EffectRouter<Effect> router;
  EXPECT_TRUE(router.empty());
  router.on<Effect::Say>([&](const Effect::Say& say) { calls.push_back("first " + say.text); });
  router.on<Effect::Say>([&](const Effect::Say& say) { calls.push_back("second " + say.text); });
  router.on<Effect::Ignored>([&] { calls.push_back("ignored without arguments"); });
  EXPECT_FALSE(router.empty());
  auto handler = std::move(router).toEffectHandler();
  handler(Effect{Effect::Say{"x"}});
  handler(Effect{Effect::Send{1}});
  handler(Effect{Effect::Ignored{}});
  EXPECT_EQ(calls, (std::vector<std::string>{"second x", "ignored without arguments"}));
}

}  // namespace
}  // namespace orvanta
