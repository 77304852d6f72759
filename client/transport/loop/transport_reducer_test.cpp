#include "client/transport/loop/transport_reducer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reducer_table.h"

namespace orvanta {
namespace {

using U = TransportUserEvent;
using X = TransportExternalEvent;
using F = TransportEffectsFeedbackEvent;
using E = TransportEffect;
using Type = TransportModel::StreamingTransportType;
using Socket = platform::socketio::SocketIoStatus;
using Rtc = MediaConnectionState;
using Status = BrieflogEvent::Kind;
using Reason = TransportChangeReason;
using Case = test::ReducerCase<TransportModel, TransportLoopEvent, TransportEffect>;

const MediaServiceFailure kNoDisplay{MediaServiceFailure::Kind::captureNoDisplay, "x"};
const MediaServiceFailure kTooMany{MediaServiceFailure::Kind::tooManyFailedConnectAttempts, ""};

TransportModel model(Type type, Socket socket = Socket::notConnected, Rtc rtc = Rtc::newState) {
  TransportModel m;
  m.type = type;
  m.socketState = socket;
  m.webrtcState = rtc;
  return m;
}

// A model with every field away from its initial value, failure included.
TransportModel busy(Type type, Rtc rtc = Rtc::connecting) {
  TransportModel m = model(type, Socket::connecting, rtc);
  m.proxy = TransportModel::Proxy{"HTTPS", "p", 8080};
  m.socketStats = "old socket";
  m.webrtcStats = "old rtc";
  m.fatalError = kNoDisplay;
  return m;
}

template <typename Edit>
TransportModel with(TransportModel m, Edit edit) {
  edit(m);
  return m;
}

Reason init() {
  return {Reason::TransportInitialization{}};
}
Reason server() {
  return {Reason::ServerRequest{}};
}
Reason fatal(MediaServiceFailure failure) {
  return {Reason::FatalError{std::move(failure)}};
}

TEST(TransportReducerTest, UserAndExternalEvents) {
  const auto connected = [](Type type, Rtc rtc = Rtc::connecting) {
    return with(busy(type, rtc), [](TransportModel& m) {
      m.socketState = Socket::connected;
      m.socketStats = "stats";
      m.fatalError.reset();
    });
  };
  test::expectReducerTable(
      &reduceTransport,
      std::vector<Case>{
          {"proxy alert",
           busy(Type::webrtc),
           U{U::ShowProxyAlert{}},
           busy(Type::webrtc),
           {{E::ShowProxyAlert{}}}},
          {"change type is handed to the effect",
           busy(Type::socket),
           X{X::ChangeTransportType{Type::webrtc, server()}},
           busy(Type::socket),
           {{E::ChangeTransportType{Type::webrtc, server()}}}},
          {"connected, type not decided",
           busy(Type::notinited),
           X{X::SocketStateChanged{Socket::connected, "stats"}},
           connected(Type::notinited),
           {{E::SubscribeChannels{}}, {E::ReportStatus{Status::connectedToServer}}}},
          {"connected, tiles",
           busy(Type::socket),
           X{X::SocketStateChanged{Socket::connected, "stats"}},
           connected(Type::socket),
           {{E::SubscribeChannels{}}, {E::SwitchToTiles{}}, {E::ReportStatus{Status::connectedToServer}}}},
          {"connected, webrtc",
           busy(Type::webrtc),
           X{X::SocketStateChanged{Socket::connected, "stats"}},
           connected(Type::webrtc),
           {{E::SubscribeChannels{}},
            {E::ConnectWebrtc{}},
            {E::SwitchToWebRTC{}},
            {E::ReportStatus{Status::connectedToServer}}}},
          {"disconnected",
           busy(Type::webrtc),
           X{X::SocketStateChanged{Socket::disconnected, "s"}},
           with(busy(Type::webrtc),
                [](TransportModel& m) {
                  m.socketState = Socket::disconnected;
                  m.socketStats = "s";
                  m.fatalError.reset();
                }),
           {{E::ReportStatus{Status::disconnectedFromServer}}}},
          {"connecting",
           busy(Type::webrtc),
           X{X::SocketStateChanged{Socket::connecting, "s"}},
           with(busy(Type::webrtc),
                [](TransportModel& m) {
                  m.socketStats = "s";
                  m.fatalError.reset();
                }),
           {}},
          {"not connected",
           busy(Type::socket),
           X{X::SocketStateChanged{Socket::notConnected, ""}},
           with(busy(Type::socket),
                [](TransportModel& m) {
                  m.socketState = Socket::notConnected;
                  m.socketStats = "";
                  m.fatalError.reset();
                }),
           {}},
          {"webrtc state",
           busy(Type::webrtc),
           X{X::WebrtcStateChanged{Rtc::failed}},
           with(busy(Type::webrtc, Rtc::failed),
                [](TransportModel& m) {
                  m.webrtcStats = "";
                  m.fatalError.reset();
                }),
           {{E::HandleWebrtcStateChange{}}}},
          {"reconnect token",
           busy(Type::socket),
           X{X::ReceivedReconnectToken{"t"}},
           busy(Type::socket),
           {{E::UpdateSocketReconnectToken{"t"}}}},
          {"unrecoverable failure on webrtc falls back first, then disconnects",
           busy(Type::webrtc),
           X{X::WebrtcFailedWithUnrecoverableError{kTooMany}},
           with(busy(Type::socket), [](TransportModel& m) { m.fatalError = kTooMany; }),
           {{E::LogError{kTooMany}},
            {E::SwitchToTiles{}},
            {E::ReportStatus{Status::switchedToTiles}},
            {E::NotifyTransportType{fatal(kTooMany)}},
            {E::DisconnectSocket{}},
            {E::DisconnectWebrtc{}}}},
          {"unrecoverable failure before the type is known",
           model(Type::notinited),
           X{X::WebrtcFailedWithUnrecoverableError{kNoDisplay}},
           with(model(Type::socket), [](TransportModel& m) { m.fatalError = kNoDisplay; }),
           {{E::LogError{kNoDisplay}},
            {E::SwitchToTiles{}},
            {E::ReportStatus{Status::switchedToTiles}},
            {E::NotifyTransportType{fatal(kNoDisplay)}},
            {E::DisconnectSocket{}},
            {E::DisconnectWebrtc{}}}},
          {"unrecoverable failure on tiles only disconnects",
           model(Type::socket),
           X{X::WebrtcFailedWithUnrecoverableError{kNoDisplay}},
           with(model(Type::socket), [](TransportModel& m) { m.fatalError = kNoDisplay; }),
           {{E::LogError{kNoDisplay}}, {E::DisconnectSocket{}}, {E::DisconnectWebrtc{}}}},
          {"start",
           busy(Type::webrtc, Rtc::failed),
           X{X::Start{}},
           with(busy(Type::webrtc, Rtc::newState),
                [](TransportModel& m) {
                  m.webrtcStats = "";
                  m.fatalError.reset();
                }),
           {{E::ConnectSocket{}}}},
          {"stop resets everything",
           busy(Type::webrtc),
           X{X::Stop{}},
           TransportModel{},
           {{E::DisconnectSocket{}}, {E::DisconnectWebrtc{}}}},
          {"network change",
           busy(Type::socket),
           X{X::NetworkChanged{}},
           busy(Type::socket),
           {{E::ResolveProxy{}}}},
      });
}

TEST(TransportReducerTest, FeedbackEvents) {
  const auto typed = [](Type type, Rtc rtc) {
    return with(busy(Type::notinited, rtc), [type](TransportModel& m) {
      m.type = type;
      m.fatalError.reset();
    });
  };
  test::expectReducerTable(&reduceTransport,
                           std::vector<Case>{
                               {"to tiles",
                                busy(Type::webrtc),
                                F{F::DidChangeTransportType{Type::socket, server()}},
                                typed(Type::socket, Rtc::connecting),
                                {{E::SwitchToTiles{}},
                                 {E::ReportStatus{Status::switchedToTiles}},
                                 {E::NotifyTransportType{server()}}}},
                               {"to webrtc, not connected",
                                busy(Type::notinited),
                                F{F::DidChangeTransportType{Type::webrtc, init()}},
                                typed(Type::webrtc, Rtc::connecting),
                                {{E::ConnectWebrtc{}},
                                 {E::SwitchToWebRTC{}},
                                 {E::ReportStatus{Status::switchedToWebRTC}},
                                 {E::NotifyTransportType{init()}}}},
                               {"to webrtc, already connected",
                                busy(Type::socket, Rtc::connected),
                                F{F::DidChangeTransportType{Type::webrtc, server()}},
                                typed(Type::webrtc, Rtc::connected),
                                {{E::SwitchToWebRTC{}},
                                 {E::ReportStatus{Status::switchedToWebRTC}},
                                 {E::NotifyTransportType{server()}}}},
                               {"to not decided",
                                busy(Type::socket),
                                F{F::DidChangeTransportType{Type::notinited, init()}},
                                typed(Type::notinited, Rtc::connecting),
                                {{E::NotifyTransportType{init()}}}},
                               {"proxy set",
                                busy(Type::socket),
                                F{F::DidChangeProxyState{TransportModel::Proxy{"HTTP", "q", 3128}}},
                                with(busy(Type::socket),
                                     [](TransportModel& m) {
                                       m.proxy = TransportModel::Proxy{"HTTP", "q", 3128};
                                       m.fatalError.reset();
                                     }),
                                {{E::NotifyProxyInfo{"q:3128"}}, {E::ReconnectSocket{}}}},
                               {"proxy gone",
                                busy(Type::socket),
                                F{F::DidChangeProxyState{std::nullopt}},
                                with(busy(Type::socket),
                                     [](TransportModel& m) {
                                       m.proxy.reset();
                                       m.fatalError.reset();
                                     }),
                                {{E::NotifyProxyInfo{""}}, {E::ReconnectSocket{}}}},
                           });
}

TEST(TransportReducerTest, OneWebrtcRestartThenTilesAndTheCounterResetsOnConnected) {
  using A = WebrtcStateDecision::Action;
  struct Row {
    Type type;
    Rtc state;
    int attempts;
    WebrtcStateDecision expected;
  };
  const std::vector<Row> rows = {
      {Type::webrtc, Rtc::failed, 0, {A::restart, 1}},
      {Type::webrtc, Rtc::timedOut, 0, {A::restart, 1}},
      {Type::webrtc, Rtc::failed, 1, {A::fallBackToTiles, 0}},
      {Type::webrtc, Rtc::timedOut, 1, {A::fallBackToTiles, 0}},
      {Type::webrtc, Rtc::connected, 1, {A::none, 0}},
      {Type::webrtc, Rtc::connecting, 1, {A::none, 1}},
      {Type::webrtc, Rtc::closed, 0, {A::none, 0}},
      {Type::socket, Rtc::failed, 0, {A::none, 0}},
      {Type::socket, Rtc::connected, 1, {A::none, 1}},
      {Type::notinited, Rtc::timedOut, 0, {A::none, 0}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(decideWebrtcStateChange(model(row.type, Socket::connected, row.state), row.attempts),
              row.expected)
        << TransportModel::rawValue(row.type) << " " << TransportModel::webrtcStateName(row.state) << " "
        << row.attempts;
  }
  // A sequence: fail, restart, connect (reset), fail again restarts again, a second failure falls back.
  int attempts = 0;
  std::vector<A> actions;
  for (Rtc state : {Rtc::failed, Rtc::connecting, Rtc::connected, Rtc::failed, Rtc::timedOut}) {
    const auto decision = decideWebrtcStateChange(model(Type::webrtc, Socket::connected, state), attempts);
    attempts = decision.attempts;
    actions.push_back(decision.action);
  }
  EXPECT_EQ(actions, std::vector<A>({A::restart, A::none, A::none, A::restart, A::fallBackToTiles}));
  EXPECT_EQ(failoverReasonText(fatal(kTooMany)), "native-webrtc-timeout");
  EXPECT_EQ(failoverReasonText(fatal(kNoDisplay)), "native-webrtc-failed");
  EXPECT_EQ(failoverReasonText(server()), "native-client-server-request");
  EXPECT_EQ(failoverReasonText(init()), std::nullopt);
}

TEST(TransportModelTest, TextFormAndRawValues) {
  EXPECT_EQ(TransportModel{}.description(), "socketState: not connected. webrtcState: new. proxy: nil");
  EXPECT_EQ(
      busy(Type::webrtc, Rtc::timedOut).description(),
      "socketState: connecting. webrtcState: timed out. proxy: Proxy(type: HTTPS, host: p, port: 8080)");
  EXPECT_EQ(TransportModel::streamingTransportTypeFromRaw("tiles"), Type::socket);
  EXPECT_EQ(TransportModel::streamingTransportTypeFromRaw("webrtc"), std::nullopt);
  EXPECT_EQ(TransportModel::rawValue(Type::webrtc), "webRTC");
}

}  // namespace
}  // namespace orvanta
