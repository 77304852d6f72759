#include "client/media/remote_control/remote_control_reducer.h"

#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const RemoteControlModel& model, std::ostream* out) {
  *out << RemoteControlModel::caseName(model.state) << (model.privacyCurtainOn ? " curtain" : "");
}
void PrintTo(const RemoteControlEffect& effect, std::ostream* out) {
  *out << effect.description();
}

namespace {

using State = RemoteControlModel::RemoteControlState;
using Effect = RemoteControlEffect;
using User = RemoteControlUserEvent;
using External = RemoteControlExternalEvent;
using Feedback = RemoteControlEffectsFeedbackEvent;
using Kind = BrieflogEvent::Kind;
using Case = test::ReducerCase<RemoteControlModel, RemoteControlEvent, RemoteControlEffect>;

constexpr State kAllStates[] = {State::initial,     State::starting, State::started, State::paused,
                                State::interrupted, State::stopping, State::stopped};

RemoteControlModel in(State state, bool curtain = false) {
  RemoteControlModel model;
  model.startDate = RemoteControlModel::Clock::time_point(std::chrono::seconds(1700000000));
  model.state = state;
  model.privacyCurtainOn = curtain;
  return model;
}

Effect report(Kind kind) {
  return Effect{Effect::ReportStatus{BrieflogEvent(kind)}};
}

RemoteControlUpdate reduce(const RemoteControlModel& model, const RemoteControlEvent& event) {
  return reduceRemoteControl(model, event, RemoteControlReduceContext{false, 3.0});
}

bool isOn(State state) {
  return state == State::started || state == State::paused || state == State::interrupted;
}
bool isPaused(State state) {
  return state == State::paused || state == State::interrupted;
}

TEST(RemoteControlReducer, StateTransitionsInEveryState) {
  std::vector<Case> cases;
  for (State state : kAllStates) {
    const std::string name = RemoteControlModel::caseName(state);
    cases.push_back({name + ": start",
                     in(state),
                     External{External::Start{}},
                     in(State::starting),
                     {Effect{Effect::Start{}}, Effect{Effect::StartInterruptListener{}}}});
    cases.push_back({name + ": stop",
                     in(state),
                     External{External::Stop{}},
                     in(State::stopping),
                     {Effect{Effect::Stop{}}, Effect{Effect::StopInterruptListener{}},
                      Effect{Effect::StopPrivacyCurtain{}}}});
    cases.push_back({name + ": didStart", in(state), Feedback{Feedback::DidStart{}}, in(State::started), {}});
    cases.push_back({name + ": didStop", in(state), Feedback{Feedback::DidStop{}}, in(State::stopped), {}});
    for (bool external : {false, true}) {
      const std::string source = external ? " (external)" : " (user)";
      RemoteControlEvent pauseEvent = external ? RemoteControlEvent(External{External::Pause{}})
                                               : RemoteControlEvent(User{User::Pause{}});
      RemoteControlEvent resumeEvent = external ? RemoteControlEvent(External{External::Resume{}})
                                                : RemoteControlEvent(User{User::Resume{}});
      if (isOn(state)) {
        cases.push_back({name + ": pause" + source,
                         in(state),
                         pauseEvent,
                         in(State::paused),
                         {report(Kind::rcDisabledByUser)}});
      } else {
        cases.push_back({name + ": pause ignored" + source, in(state), pauseEvent, in(state), {}});
      }
      if (isPaused(state)) {
        cases.push_back({name + ": resume" + source,
                         in(state),
                         resumeEvent,
                         in(State::started),
                         {report(Kind::rcEnabled)}});
      } else {
        // Among these: resume while started writes no brief-log line.
        cases.push_back({name + ": resume ignored" + source, in(state), resumeEvent, in(state), {}});
      }
    }
    // A late acknowledgement of "rcinterrupt" true must not undo a pause or a stop.
    cases.push_back({name + ": didInterrupt",
                     in(state),
                     Feedback{Feedback::DidInterrupt{}},
                     in(state == State::started ? State::interrupted : state),
                     {}});
    // A late reset must not turn a stopped or paused remote control back on.
    cases.push_back({name + ": didEndInterrupt",
                     in(state),
                     Feedback{Feedback::DidEndInterrupt{}},
                     in(state == State::interrupted ? State::started : state),
                     {}});
  }
  test::expectReducerTable(&reduce, cases);
}

TEST(RemoteControlReducer, CurtainAndReportingEvents) {
  test::expectReducerTable(&reduce, std::vector<Case>{
                                        {"show curtain",
                                         in(State::started),
                                         External{External::ShowPrivacyCurtain{}},
                                         in(State::started, true),
                                         {report(Kind::curtainEnabled)}},
                                        {"hide curtain",
                                         in(State::started, true),
                                         External{External::HidePrivacyCurtain{}},
                                         in(State::started),
                                         {report(Kind::curtainDisabled)}},
                                        {"hide while hidden reports nothing",
                                         in(State::stopped),
                                         External{External::HidePrivacyCurtain{}},
                                         in(State::stopped),
                                         {}},
                                        {"local dismissal",
                                         in(State::started, true),
                                         User{User::StopPrivacyCurtain{}},
                                         in(State::started, true),
                                         {Effect{Effect::StopPrivacyCurtain{}}}},
                                        {"open accessibility settings",
                                         in(State::started),
                                         User{User::OpenAccessibilitySettings{}},
                                         in(State::started),
                                         {Effect{Effect::OpenAccessibilitySettings{}}}},
                                        {"executed command",
                                         in(State::started),
                                         Feedback{Feedback::DidExecuteCommand{}},
                                         in(State::started),
                                         {report(Kind::executedCommand)}},
                                        {"reboot requested",
                                         in(State::started),
                                         Feedback{Feedback::DidExecuteSessionAwareCommand{}},
                                         in(State::started),
                                         {report(Kind::rebootRequested)}},
                                        {"notify-only interruption",
                                         in(State::started),
                                         Feedback{Feedback::DidInterruptNotifyOnly{}},
                                         in(State::started),
                                         {Effect{Effect::NotifyInterrupt{3.0}}}},
                                    });
}

TEST(RemoteControlReducer, TechnicianDismissalKeysSilenceTheLocalDismissal) {
  const auto update = reduceRemoteControl(in(State::started, true), User{User::StopPrivacyCurtain{}},
                                          RemoteControlReduceContext{true, 3.0});
  EXPECT_FALSE(update.model.has_value());
  EXPECT_TRUE(update.effects.empty());

  const auto notify = reduceRemoteControl(in(State::started), Feedback{Feedback::DidInterruptNotifyOnly{}},
                                          RemoteControlReduceContext{false, 1.5});
  ASSERT_EQ(notify.effects.size(), 1U);
  EXPECT_EQ(notify.effects[0], Effect{Effect::NotifyInterrupt{1.5}});
}

TEST(RemoteControlReducer, RequestorIsKeptButNotAChange) {
  const auto update = reduce(in(State::started), External{External::SetRequestor{"Dana"}});
  ASSERT_TRUE(update.model.has_value());
  EXPECT_EQ(update.model->requestor, std::optional<std::string>("Dana"));
  EXPECT_TRUE(update.effects.empty());
  // Shown with the curtain, so a requestor alone publishes nothing.
  EXPECT_EQ(*update.model, in(State::started));

  const auto shown = reduce(*update.model, External{External::ShowPrivacyCurtain{}});
  ASSERT_TRUE(shown.model.has_value());
  EXPECT_EQ(shown.model->requestor, std::optional<std::string>("Dana"));
}

TEST(RemoteControlModel, Description) {
  EXPECT_EQ(in(State::interrupted).stateDescription(),
            "started: true date: Optional(1700000000). paused: true");
  EXPECT_EQ(RemoteControlModel{}.stateDescription(), "started: false date: nil. paused: false");
}

}  // namespace
}  // namespace orvanta
