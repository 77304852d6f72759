#include "client/media/streaming/streaming_reducer.h"

#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const StreamingModel& model, std::ostream* out) {
  *out << model.stateDescription() << " display " << model.currentDisplayID << " fps " << model.fps
       << " displays " << model.displays.size() << (model.hasRecordingPermissions ? " permitted" : " denied");
}
void PrintTo(const StreamingEffect& effect, std::ostream* out) {
  *out << effect.description();
}

namespace {

using Kind = StreamingModel::StreamingState::Kind;
using Effect = StreamingEffect;
using User = StreamingUserEvent;
using External = StreamingExternalEvent;
using Feedback = StreamingEffectsFeedbackEvent;
using Brief = BrieflogEvent::Kind;
using Case = test::ReducerCase<StreamingModel, StreamingEvent, StreamingEffect>;

constexpr Kind kAllStates[] = {Kind::failed,  Kind::initial,  Kind::stopped, Kind::stopping, Kind::starting,
                               Kind::pausing, Kind::resuming, Kind::active,  Kind::paused};

StreamingDisplay display(uint32_t id, std::optional<std::string> physical, double width = 1920) {
  StreamingDisplay item;
  item.id = id;
  item.physicalID = std::move(physical);
  item.resolution = {width, 1080};
  item.frame = {0, 0, width, 1080};
  return item;
}

StreamingModel in(Kind kind, uint32_t current = 5, std::vector<StreamingDisplay> displays = {}) {
  StreamingModel model;
  model.state.kind = kind;
  if (kind == Kind::failed)
    model.state.reason = "earlier";
  model.currentDisplayID = current;
  model.displays = std::move(displays);
  // Denied before: every changing reduction reads the permission again (granted in these tables).
  model.hasRecordingPermissions = false;
  return model;
}

StreamingModel next(StreamingModel model, Kind kind, std::string reason = {}) {
  model.state.kind = kind;
  model.state.reason = std::move(reason);
  model.hasRecordingPermissions = true;
  return model;
}

Effect report(Brief kind) {
  return Effect{Effect::ReportStatus{BrieflogEvent(kind)}};
}
Effect report(BrieflogEvent event) {
  return Effect{Effect::ReportStatus{std::move(event)}};
}

StreamingUpdate reduceActive(const StreamingModel& model, const StreamingEvent& event) {
  return reduceStreaming(model, event,
                         StreamingReduceContext{.hasRecordingPermissions = true, .mediaStreamActive = true});
}
StreamingUpdate reduceInactive(const StreamingModel& model, const StreamingEvent& event) {
  return reduceStreaming(model, event,
                         StreamingReduceContext{.hasRecordingPermissions = true, .mediaStreamActive = false});
}

// The commands of the session loop move the state in every state, whatever it was.
TEST(StreamingReducer, LifecycleEventsInEveryState) {
  std::vector<Case> cases;
  for (Kind kind : kAllStates) {
    const std::string name = StreamingModel::caseName(kind);
    cases.push_back({name + ": start with streaming",
                     in(kind),
                     External{External::Start{true}},
                     next(in(kind), Kind::starting),
                     {Effect{Effect::Start{true}}, Effect{Effect::PrepareChannels{}}}});
    cases.push_back({name + ": start without streaming",
                     in(kind),
                     External{External::Start{false}},
                     next(in(kind), Kind::starting),
                     {Effect{Effect::Start{false}}, Effect{Effect::PrepareChannels{}}}});
    cases.push_back({name + ": reset",
                     in(kind),
                     External{External::Reset{}},
                     next(in(kind), Kind::initial),
                     {Effect{Effect::Reset{}}}});
    cases.push_back({name + ": stop",
                     in(kind),
                     External{External::StopStreaming{}},
                     next(in(kind), Kind::stopping),
                     {Effect{Effect::StopStreaming{}}}});
    cases.push_back({name + ": pause",
                     in(kind),
                     External{External::PauseStreaming{}},
                     next(in(kind), Kind::pausing),
                     {Effect{Effect::PauseStreaming{}}}});
    cases.push_back({name + ": resume",
                     in(kind),
                     External{External::ResumeStreaming{}},
                     next(in(kind), Kind::resuming),
                     {Effect{Effect::ResumeStreaming{}}}});
    cases.push_back({name + ": did stop",
                     in(kind),
                     Feedback{Feedback::DidStopStreaming{}},
                     next(in(kind), Kind::stopped),
                     {}});
    cases.push_back({name + ": did pause",
                     in(kind),
                     Feedback{Feedback::DidPauseStreaming{}},
                     next(in(kind), Kind::paused),
                     {report(Brief::streamPaused)}});
    cases.push_back({name + ": did resume",
                     in(kind),
                     Feedback{Feedback::DidResumeStreaming{}},
                     next(in(kind), Kind::active),
                     {report(Brief::streamResumed)}});
    cases.push_back({name + ": failed to start",
                     in(kind),
                     Feedback{Feedback::FailedToStartStream{"no capture"}},
                     next(in(kind), Kind::failed, "no capture"),
                     {report(Brief::streamFailed)}});
    // Only the first readiness while starting counts; elsewhere nothing changes, not even the permission.
    if (kind == Kind::starting)
      cases.push_back({name + ": transport created",
                       in(kind),
                       Feedback{Feedback::TransportCreated{}},
                       next(in(kind), Kind::active),
                       {report(Brief::streamStarted)}});
    else
      cases.push_back(
          {name + ": transport created", in(kind), Feedback{Feedback::TransportCreated{}}, in(kind), {}});
  }
  test::expectReducerTable(&reduceActive, cases);
}

TEST(StreamingReducer, TransportCreatedReportsTheStartOnlyWhenTheBridgeStreams) {
  test::expectReducerTable(&reduceInactive, std::vector<Case>{
                                                {"bridge not streaming yet",
                                                 in(Kind::starting),
                                                 Feedback{Feedback::TransportCreated{}},
                                                 next(in(Kind::starting), Kind::active),
                                                 {}},
                                            });
}

TEST(StreamingReducer, SelectionsAndFrameRate) {
  auto selected = [](uint32_t id) {
    StreamingModel model = next(in(Kind::active), Kind::active);
    model.currentDisplayID = id;
    return model;
  };
  StreamingModel fps = next(in(Kind::active), Kind::active);
  fps.fps = 30;
  test::expectReducerTable(
      &reduceActive,
      std::vector<Case>{
          {"user selects a display",
           in(Kind::active),
           User{User::ScreenSelected{9}},
           selected(9),
           {Effect{Effect::NotifyScreenSelection{9}}, report(BrieflogEvent::screenSelected(9))}},
          {"user selects the current display again",
           in(Kind::active),
           User{User::ScreenSelected{5}},
           selected(5),
           {Effect{Effect::NotifyScreenSelection{5}}, report(BrieflogEvent::screenSelected(5))}},
          {"technician selects a display",
           in(Kind::active),
           Feedback{Feedback::DidChangeScreenSelection{7}},
           selected(7),
           {Effect{Effect::NotifyScreenSelection{7}}, report(BrieflogEvent::screenChanged(7))}},
          {"frame rate", in(Kind::active), Feedback{Feedback::DidChangeFPS{30}}, fps, {}},
      });
}

TEST(StreamingReducer, DisplayEvents) {
  const auto a = display(1, "10-20-30");
  const auto b = display(2, "10-20-31");
  const auto aMoved = display(8, "10-20-30");  // the same monitor under a new id
  const auto aWider = display(1, "10-20-30", 2560);
  const auto anonymous = display(3, std::nullopt);
  const auto otherAnonymous = display(4, std::nullopt);
  auto with = [](std::vector<StreamingDisplay> displays) {
    return next(in(Kind::active, 1, std::move(displays)), Kind::active);
  };
  test::expectReducerTable(
      &reduceActive, std::vector<Case>{
                         {"added",
                          in(Kind::active, 1, {a}),
                          External{External::DisplayAdded{b}},
                          with({a, b}),
                          {Effect{Effect::HandleDisplayChange{}}}},
                         {"added again under a new id replaces the entry",
                          in(Kind::active, 1, {a, b}),
                          External{External::DisplayAdded{aMoved}},
                          with({b, aMoved}),
                          {Effect{Effect::HandleDisplayChange{}}}},
                         {"monitors without identifier count as one",
                          in(Kind::active, 1, {anonymous, a}),
                          External{External::DisplayAdded{otherAnonymous}},
                          with({a, otherAnonymous}),
                          {Effect{Effect::HandleDisplayChange{}}}},
                         {"removed",
                          in(Kind::active, 1, {a, b}),
                          External{External::DisplayRemoved{1}},
                          with({b}),
                          {Effect{Effect::HandleDisplayChange{}}}},
                         {"removed unknown still handles the change",
                          in(Kind::active, 1, {a, b}),
                          External{External::DisplayRemoved{42}},
                          with({a, b}),
                          {Effect{Effect::HandleDisplayChange{}}}},
                         {"resolution changed",
                          in(Kind::active, 1, {a, b}),
                          External{External::ResolutionChanged{aWider}},
                          with({b, aWider}),
                          {Effect{Effect::UpdateResolution{aWider}}, Effect{Effect::UpdateRoomSettings{}}}},
                         {"frame shape changed only updates the list",
                          in(Kind::active, 1, {a, b}),
                          External{External::FrameShapeChanged{aWider}},
                          with({b, aWider}),
                          {}},
                     });
}

// The ids of the upserted list: the table's model comparison leaves them out, as display equality does.
TEST(StreamingReducer, UpsertKeepsTheNewIdAndTheOthersInOrder) {
  const auto result = upsertDisplay({display(1, "a"), display(2, "b"), display(3, "c")}, display(9, "b"));
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].id, 1u);
  EXPECT_EQ(result[1].id, 3u);
  EXPECT_EQ(result[2].id, 9u);
}

TEST(StreamingReducer, StartWithAFallbackDisplay) {
  StreamingModel expected = next(in(Kind::stopped), Kind::starting);
  expected.currentDisplayID = 3;
  test::expectReducerTable(
      [](const StreamingModel& model, const StreamingEvent& event) {
        return reduceStreaming(model, event,
                               StreamingReduceContext{.hasRecordingPermissions = true, .startDisplay = 3});
      },
      std::vector<Case>{{"start",
                         in(Kind::stopped),
                         External{External::Start{true}},
                         expected,
                         {Effect{Effect::Start{true}}, Effect{Effect::PrepareChannels{}}}}});
}

TEST(StreamingReducer, TransportReadiness) {
  using Type = TransportModel::StreamingTransportType;
  using Socket = platform::socketio::SocketIoStatus;
  struct Row {
    const char* name;
    Type type;
    Socket socket;
    MediaConnectionState webrtc;
    bool live;
    bool ready;
  };
  const Row rows[] = {
      {"webrtc connected", Type::webrtc, Socket::connected, MediaConnectionState::connected, false, true},
      {"webrtc still connecting", Type::webrtc, Socket::connected, MediaConnectionState::connecting, false,
       false},
      {"webrtc without socket", Type::webrtc, Socket::connecting, MediaConnectionState::connected, false,
       false},
      {"tiles", Type::socket, Socket::connected, MediaConnectionState::newState, false, true},
      {"tiles without socket", Type::socket, Socket::disconnected, MediaConnectionState::newState, false,
       false},
      {"not set up", Type::notinited, Socket::connected, MediaConnectionState::newState, false, false},
      {"not set up, live session", Type::notinited, Socket::connected, MediaConnectionState::newState, true,
       true},
      {"live session without socket", Type::notinited, Socket::connecting, MediaConnectionState::newState,
       true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TransportModel transport;
    transport.type = row.type;
    transport.socketState = row.socket;
    transport.webrtcState = row.webrtc;
    EXPECT_EQ(transportIsReady(transport, row.live), row.ready);
  }
}

}  // namespace
}  // namespace orvanta
