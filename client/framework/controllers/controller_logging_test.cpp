#include "client/framework/controllers/controller_logging.h"
#include "client/framework/models/application_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_services.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using test::CounterController;
using test::CounterEffect;
using test::CounterModel;
using test::CounterUserEvent;
using test::FunctionControllerFactory;
using test::MetricsRecorder;

using Date = StateChangeMetric::Date;
using CounterEvent = CounterController::Event;
using CounterLogging = ControllerLogging<CounterModel, CounterEvent, CounterEffect>;
using Result = UpdateResult<CounterModel, CounterEffect>;

constexpr char kComponent[] = "Test Loop";

Date at(double seconds) {
  return Date(std::chrono::duration<double>(seconds));
}

CounterModel withTotal(int total) {
  CounterModel model;
  model.total = total;
  return model;
}

CounterEvent add(int value) {
  return CounterEvent(CounterUserEvent{CounterUserEvent::Add{value}});
}

std::vector<LogEntry> linesOf(const test::LogCapture& capture, std::string_view component) {
  std::vector<LogEntry> lines;
  for (const auto& entry : capture.entries()) {
    if (entry.component == component) {
      lines.push_back(entry);
    }
  }
  return lines;
}

// A registry whose controller service holds only a metrics recorder; a clock the test moves by hand.
class ControllerLoggingTest : public testing::Test {
 protected:
  ControllerLoggingTest() {
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] {
      return ServiceEntry<ControllerService>::of(std::make_shared<TheControllerService>(
          std::make_shared<FunctionControllerFactory>([this](const std::shared_ptr<Services>&) {
            recorder = makeController<MetricsRecorder>();
            return std::vector<std::shared_ptr<ControllerBase>>{recorder};
          })));
    };
    registry = TheServices::create(factories);
  }

  ~ControllerLoggingTest() override { registry->dispose(); }

  std::unique_ptr<CounterLogging> makeLogging() {
    return std::make_unique<CounterLogging>(kComponent, registry, [this] { return now; });
  }

  // Waits until the recorder holds `count` metrics.
  std::vector<StateChangeMetric> waitForMetrics(size_t count) {
    test::eventually([&] { return recorder->metrics().size() >= count; });
    return recorder->metrics();
  }

  Date now = at(1000);
  std::shared_ptr<MetricsRecorder> recorder;
  std::shared_ptr<TheServices> registry;
};

TEST_F(ControllerLoggingTest, StartAndUpdateLinesHaveTheirFixedParts) {
  test::LogCapture capture;
  auto logging = makeLogging();
  logging->loopWillStart(withTotal(0));
  logging->loopDidStart(withTotal(0), {});
  logging->loopWillUpdate(withTotal(0), add(2));
  logging->loopDidUpdate(withTotal(0), add(2), Result::next(withTotal(2)));
  ASSERT_TRUE(capture.waitForContaining(kComponent, "Next Model:"));

  std::vector<std::string> messages;
  for (const auto& entry : linesOf(capture, kComponent)) {
    messages.push_back(entry.message);
  }
  EXPECT_THAT(messages,
              testing::ElementsAre(
                  "willInitiate: CounterModel(total 0)", "didInitiate: CounterModel(total 0) - []",
                  "willUpdate: CounterModel\nEvent: userEvent(CounterUserEvent.Add)\nState: total 0"
                  "\nModel: \n\tCounterModel(total 0)",
                  "didUpdate: userEvent(CounterUserEvent.Add) -> total 2",
                  "didUpdate: CounterModel\nEvent: userEvent(CounterUserEvent.Add)\nNext State: total 2"
                  "\nEffects: []\nNext Model: \n\tOptional(CounterModel(total 2))"));
  const auto entries = linesOf(capture, kComponent);
  EXPECT_EQ(entries[3].verbosity, LoggerVerbosity::info);
  for (size_t index : {0u, 1u, 2u, 4u}) {
    EXPECT_EQ(entries[index].verbosity, LoggerVerbosity::debug) << index;
  }
}

TEST_F(ControllerLoggingTest, UpdateWithoutNextModelLogsNoChangeAndSendsNoMetric) {
  test::LogCapture capture;
  auto logging = makeLogging();
  now = at(1005);
  logging->loopDidUpdate(withTotal(1), add(0), Result::noChange());
  ASSERT_TRUE(capture.waitForContaining(kComponent, "Next State: No Change"));
  const auto entries = linesOf(capture, kComponent);
  ASSERT_EQ(entries.size(), 1u) << "no info line";
  EXPECT_THAT(entries[0].message, testing::EndsWith("Next Model: \n\tnil"));
  EXPECT_EQ(logging->lastUpdate(), at(1005));

  // A state change after it is the first and only metric; its duration counts from the no-change update.
  now = at(1006.5);
  logging->loopDidUpdate(withTotal(1), add(1), Result::next(withTotal(2)));
  auto metrics = waitForMetrics(1);
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_DOUBLE_EQ(metrics[0].duration, 1.5);
}

TEST_F(ControllerLoggingTest, StateChangeSendsOneMetricWithTheTimeSinceThePreviousUpdate) {
  auto logging = makeLogging();
  logging->loopDidStart(withTotal(0), {});
  now = at(1001);
  // Same state text: info line, no metric.
  logging->loopDidUpdate(withTotal(0), add(0), Result::next(withTotal(0)));
  now = at(1004);
  logging->loopDidUpdate(withTotal(0), add(4), Result::next(withTotal(4)));

  auto metrics = waitForMetrics(1);
  ASSERT_EQ(metrics.size(), 1u);
  const auto& metric = metrics[0];
  EXPECT_EQ(metric.modelName, "CounterModel");
  EXPECT_EQ(metric.oldState, "total 0");
  EXPECT_EQ(metric.newState, "total 4");
  EXPECT_EQ(metric.previous, at(1001));
  EXPECT_EQ(metric.current, at(1004));
  EXPECT_DOUBLE_EQ(metric.duration, 3.0);
  // The counter's states are all the analysis reads of it: its models stay with the loop.
  EXPECT_FALSE(metric.modelStates.current.has_value());
  EXPECT_FALSE(metric.modelStates.next.has_value());

  // The application's start time is read from its models: they go along.
  ControllerLogging<ApplicationModel, CounterEvent, CounterEffect> application("Application", registry,
                                                                               [this] { return now; });
  ApplicationModel before;
  ApplicationModel after;
  after.appStartTime = at(1003);
  application.loopDidUpdate(before, add(1), UpdateResult<ApplicationModel, CounterEffect>::next(after));
  metrics = waitForMetrics(2);
  ASSERT_EQ(metrics.size(), 2u);
  EXPECT_EQ(std::any_cast<ApplicationModel>(metrics[1].modelStates.next).appStartTime, at(1003));
  EXPECT_TRUE(std::any_cast<ApplicationModel>(&metrics[1].modelStates.current));
}

TEST_F(ControllerLoggingTest, MetricsModelUpdatesAndAMissingControllerServiceSendNoMetric) {
  ControllerLogging<MetricsModel, MetricsRecorder::Event, CounterEffect> metricsLogging("Metrics", registry);
  metricsLogging.loopDidUpdate(MetricsModel{}, MetricsRecorder::Event(MetricsExternalEvent{}),
                               UpdateResult<MetricsModel, CounterEffect>::next(MetricsModel{}));

  auto emptyRegistry = TheServices::create(ServiceFactories{});
  CounterLogging orphan(kComponent, emptyRegistry, [this] { return now; });
  orphan.loopDidUpdate(withTotal(0), add(1), Result::next(withTotal(1)));
  CounterLogging gone(kComponent, std::weak_ptr<Services>(), [this] { return now; });
  gone.loopDidUpdate(withTotal(0), add(1), Result::next(withTotal(1)));

  // A metric sent afterwards through the real registry is the only one.
  auto logging = makeLogging();
  logging->loopDidUpdate(withTotal(0), add(9), Result::next(withTotal(9)));
  auto metrics = waitForMetrics(1);
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics[0].newState, "total 9");
}

// A model that counts how often its full text is built.
struct DescribedModel {
  static constexpr std::string_view typeName = "DescribedModel";
  static inline std::atomic<int> described{0};
  int total = 0;
  bool operator==(const DescribedModel&) const = default;
  std::string stateDescription() const { return "total " + std::to_string(total); }
  std::string description() const {
    ++described;
    return "DescribedModel(total: " + std::to_string(total) + ")";
  }
};

TEST_F(ControllerLoggingTest, ModelTextsAreBuiltOnlyWhileDebugLinesReachAnOutput) {
  using Logging = ControllerLogging<DescribedModel, CounterEvent, CounterEffect>;
  using DescribedResult = UpdateResult<DescribedModel, CounterEffect>;
  Logging logging(kComponent, registry, [this] { return now; });
  auto runOnce = [&] {
    logging.loopWillStart(DescribedModel{});
    logging.loopDidStart(DescribedModel{}, {});
    logging.loopWillUpdate(DescribedModel{}, add(1));
    logging.loopDidUpdate(DescribedModel{}, add(1), DescribedResult::next(DescribedModel{1}));
  };
  // The test process logs at info and above (no output takes debug lines).
  DescribedModel::described = 0;
  runOnce();
  EXPECT_EQ(DescribedModel::described.load(), 0);

  test::LogCapture capture;  // takes every level
  runOnce();
  EXPECT_GT(DescribedModel::described.load(), 0);
  EXPECT_TRUE(capture.waitForContaining(kComponent, "DescribedModel(total: 1)"));
}

TEST_F(ControllerLoggingTest, ARunningLoopLogsItsUpdatesUnderItsDisplayName) {
  test::LogCapture capture;
  auto counter = makeController<CounterController>(ControllerKind::state, registry);
  counter->dispatchEventSync(add(3));
  EXPECT_TRUE(capture.waitFor("State Controller", "didUpdate: userEvent(CounterUserEvent.Add) -> total 3"));
  auto metrics = waitForMetrics(1);
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics[0].oldState, "total 0");
  counter->stop();
}

}  // namespace
}  // namespace orvanta
