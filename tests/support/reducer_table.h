#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/loop/event_loop.h"

// Runs a reducer as a table of cases through a real EventLoop on the test's own thread: no controller, no
// queue, no registry. Each case starts a fresh loop at `model`, dispatches `event`, and expects the loop's
// model afterwards and the effects it ran, in order.
//
//   using Case = test::ReducerCase<StateModel, StateController::Event, StateEffect>;
//   test::expectReducerTable(&reduceState, std::vector<Case>{
//       {"focus on chat", StateModel{}, userEvent(AddFocusOnChatValue{true}), focused, {saveFocus(true)}},
//       {"same value again", focused, userEvent(AddFocusOnChatValue{true}), focused, {}},
//   });
//
// Model and Effect need operator==; an operator<< (or gtest PrintTo) makes failures readable.
namespace orvanta::test {

template <typename Model, typename Event, typename Effect>
struct ReducerCase {
  std::string name;
  Model model;
  Event event;
  Model expectedModel;
  std::vector<Effect> expectedEffects;
};

template <typename Reducer, typename Model, typename Event, typename Effect>
void expectReducerTable(Reducer reducer, const std::vector<ReducerCase<Model, Event, Effect>>& cases) {
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    std::vector<Effect> effects;
    EventLoop<Model, Event, Effect> loop(reducer,
                                         [&effects](const Effect& effect) { effects.push_back(effect); });
    loop.start(item.model);
    loop.dispatch(item.event);
    ASSERT_TRUE(loop.model().has_value());
    EXPECT_EQ(*loop.model(), item.expectedModel);
    EXPECT_EQ(effects, item.expectedEffects);
  }
}

}  // namespace orvanta::test
