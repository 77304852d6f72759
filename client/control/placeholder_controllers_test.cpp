#include "client/control/placeholder_controllers.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/reducer_table.h"

namespace orvanta {
namespace {

using StreamingEvent = PlaceholderStreamingController::Event;
using Case = test::ReducerCase<StreamingModel, StreamingEvent, PlaceholderEffect>;

TEST(PlaceholderControllersTest, APlaceholderLoopsEventsChangeNothingAndCauseNothing) {
  StreamingModel streaming;
  streaming.state.kind = StreamingModel::StreamingState::Kind::active;
  test::expectReducerTable(
      &reducePlaceholder<StreamingModel, StreamingEvent>,
      std::vector<Case>{
          {"user event on the initial model",
           StreamingModel{},
           StreamingEvent(StreamingUserEvent{StreamingUserEvent::ScreenSelected{2}}),
           StreamingModel{},
           {}},
          {"external event on the initial model",
           StreamingModel{},
           StreamingEvent(StreamingExternalEvent{StreamingExternalEvent::Start{true}}),
           StreamingModel{},
           {}},
          {"external event while streaming",
           streaming,
           StreamingEvent(StreamingExternalEvent{StreamingExternalEvent::StopStreaming{}}),
           streaming,
           {}},
      });
}

TEST(PlaceholderControllersTest, TheActivityLogStandInPublishesStoppedOnStopOnly) {
  using Event = PlaceholderEnhancedLoggingController::Event;
  using State = EnhancedLoggingModel::EnhancedLoggingState;
  EnhancedLoggingModel stopped;
  EnhancedLoggingModel started;
  started.state = State::started;
  for (const auto& model : {stopped, started}) {
    // A new model even when it already said stopped: whoever waits for it hears it.
    const auto result = PlaceholderEnhancedLoggingController::reduce(
        model, Event(EnhancedLoggingExternalEvent{EnhancedLoggingExternalEvent::Stop{}}));
    ASSERT_TRUE(result.model.has_value());
    EXPECT_EQ(result.model->state, State::stopped);
    EXPECT_TRUE(result.effects.empty());
  }
  const auto start = PlaceholderEnhancedLoggingController::reduce(
      stopped, Event(EnhancedLoggingExternalEvent{EnhancedLoggingExternalEvent::Start{}}));
  EXPECT_FALSE(start.model.has_value());
}

}  // namespace
}  // namespace orvanta
