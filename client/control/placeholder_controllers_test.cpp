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

}  // namespace
}  // namespace orvanta
