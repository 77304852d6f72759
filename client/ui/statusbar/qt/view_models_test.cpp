#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include "client/backend/proxy/proxy_manager.h"
#include "client/transport/channels/transport_services.h"
#include "client/ui/statusbar/qt/fake_session_loops.h"
#include "client/ui/statusbar/qt/log_viewer_brief_view_model.h"
#include "client/ui/statusbar/qt/session_navigation_view_model.h"
#include "client/ui/statusbar/qt/session_view_model.h"
#include "client/ui/statusbar/qt/status_bar_view_models.h"
#include "client/ui/statusbar/qt/streaming_view_model.h"

namespace orvanta {
namespace {

using test::processEventsUntil;
using test::settle;

class StatusBarViewModelsTest : public ::testing::Test {
 protected:
  StatusBarViewModelsTest() {
    test::guiApplication();
    loops = test::sharedFakeLoops();
    loops->reset();
  }

  std::shared_ptr<test::FakeSessionLoops> loops;
};

// The index of a session user event's case, as the fake loops record it.
template <typename Case>
std::size_t viewModelsCaseIndex(Case value) {
  return SessionUserEvent{std::move(value)}.value.index();
}

// The transport services as the running client has them once the transport loop started: with its proxy
// manager.
class ProxyOnlyTransport final : public TransportServices {
 public:
  explicit ProxyOnlyTransport(std::shared_ptr<ProxyManager> manager) : manager_(std::move(manager)) {}
  std::shared_ptr<SocketService> socket() const override { return nullptr; }
  std::shared_ptr<BackendService> backend() const override { return nullptr; }
  std::shared_ptr<ProxyManager> proxyManager() const override { return manager_; }

 private:
  std::shared_ptr<ProxyManager> manager_;
};

// The proxy details name the account stored for the proxy's host when the command line gives none; the
// password never shows.
TEST(StatusBarProxyUserTest, TheStoredAccountOfTheProxyHostIsNamedInTheDetails) {
  auto storage = std::make_shared<ProxyCredentialsStorage>(nullptr);
  ProxyManager::Options options;
  options.credentialsStorage = storage;
  auto manager = std::make_shared<ProxyManager>(options);
  ServiceFactories factories;
  factories.slot<TransportServices>() = [manager] {
    return ServiceEntry<TransportServices>::of(std::make_shared<ProxyOnlyTransport>(manager));
  };
  auto services = TheServices::create(factories);
  const auto users = StatusBarViewModels::proxyUsersOf(services);
  const TransportModel::Proxy proxy{"http", "proxy.local", 3128};
  EXPECT_EQ(proxyDescription(proxy, users), "Proxy: proxy.local:3128");

  storage->store({"proxy.local", 3128}, {"alice", "pa55word"});
  EXPECT_EQ(proxyDescription(proxy, users), "Proxy: proxy.local:3128\nUsername: alice");
  EXPECT_EQ(proxyDescription({"http", "other.local", 3128}, users), "Proxy: other.local:3128");
  services->dispose();
}

Viewer viewModelsViewer(std::string id, std::string name) {
  Viewer v;
  v.id = std::move(id);
  v.name = std::move(name);
  return v;
}

TEST_F(StatusBarViewModelsTest, SessionViewModelFollowsTheSessionAndTheOtherLoops) {
  SessionViewModel viewModel(TheServices::shared());
  QSignalSpy names(&viewModel, &SessionViewModel::viewersStringChanged);
  QSignalSpy counts(&viewModel, &SessionViewModel::viewersCountChanged);

  RemoteControlModel remote;
  remote.state = RemoteControlModel::RemoteControlState::started;
  loops->remoteControl->model.set(remote);
  SessionModel model;
  model.configuration.attendeeList = {{"a", viewModelsViewer("a", "Ann")},
                                      {"b", viewModelsViewer("b", "Bo")}};
  PermissionRequest approved;
  approved.id = "b";
  model.approvedPermissionRequests = {approved};
  model.state = SessionModel::SessionState::paused();
  loops->session->model.set(model);
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.viewersCount() == 2; }));
  EXPECT_EQ(viewModel.viewersString(), "Ann, Bo");
  EXPECT_EQ(viewModel.remoteControllerAgentString(), "Bo");
  EXPECT_EQ(viewModel.screenLaserPointerAgentString(), "Ann");
  EXPECT_TRUE(viewModel.sessionPaused());

  // Same names again: the count is announced, the names are not.
  const auto namesBefore = names.count();
  const auto countsBefore = counts.count();
  model.state = SessionModel::SessionState::started();
  loops->session->model.set(model);
  ASSERT_TRUE(processEventsUntil([&] { return !viewModel.sessionPaused(); }));
  EXPECT_EQ(names.count(), namesBefore);
  EXPECT_GT(counts.count(), countsBefore);

  viewModel.pauseSession();
  viewModel.resumeSession();
  viewModel.stopRemoteControl();
  viewModel.stopLaserPointer();
  viewModel.updateFileDeletePolicy(false);
  using E = SessionUserEvent;
  EXPECT_EQ(loops->sessionEvents(),
            (std::vector<std::size_t>{
                viewModelsCaseIndex(E::PauseSession{}), viewModelsCaseIndex(E::ResumeSession{}),
                viewModelsCaseIndex(E::StopRemoteControl{}), viewModelsCaseIndex(E::StopLaserPointer{}),
                viewModelsCaseIndex(E::UpdateFileDeletePolicy{})}));
}

TEST_F(StatusBarViewModelsTest, BriefLogMirrorsTheStatusLinesOnEveryModel) {
  SessionModel model;
  model.statusMessages = {"10:00:00.000 one", "10:00:01.000 two", "10:00:02.000 three"};
  loops->session->model.set(model);
  LogViewerBriefViewModel viewModel(TheServices::shared());
  EXPECT_TRUE(viewModel.messages().empty());  // until the first value reaches the main thread
  QSignalSpy changes(&viewModel, &LogViewerBriefViewModel::messagesChanged);
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.messages().size() == 3; }));
  EXPECT_EQ(viewModel.messages()[0], "10:00:00.000 one");
  EXPECT_EQ(viewModel.messageList().back(), "10:00:02.000 three");

  // A change elsewhere in the model assigns the equal list again.
  const auto before = changes.count();
  model.fileDeletionPolicy = false;
  loops->session->model.set(model);
  ASSERT_TRUE(processEventsUntil([&] { return changes.count() > before; }));
  EXPECT_EQ(viewModel.messages().size(), 3U);
}

TEST_F(StatusBarViewModelsTest, BriefLogWithoutASessionPublisherStaysEmpty) {
  auto empty = TheServices::create({});
  LogViewerBriefViewModel viewModel(empty);
  settle();
  EXPECT_TRUE(viewModel.messages().empty());
  empty->dispose();
}

StreamingModel streamingOn(uint32_t current) {
  StreamingModel model;
  model.state.kind = StreamingModel::StreamingState::Kind::active;
  model.currentDisplayID = current;
  StreamingDisplay first;
  first.id = 1;
  first.frame = {0, 0, 800, 600};
  StreamingDisplay second;
  second.id = 2;
  second.frame = {800, 0, 1024, 768};
  model.displays = {first, second};
  return model;
}

TEST_F(StatusBarViewModelsTest, StreamingViewModelShowsItsFrameOnlyWhileTheRuleHolds) {
  ApplicationModel able;
  able.ableToShareScreen = true;
  loops->application->model.set(able);
  StreamingViewModel viewModel(TheServices::shared());
  settle();
  EXPECT_EQ(viewModel.screenBorderManager().panel(), nullptr);

  loops->streaming->model.set(streamingOn(2));
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.screenBorderManager().panel() != nullptr; }));
  EXPECT_EQ(viewModel.screenBorderManager().panel()->geometry(), QRect(800, 0, 1024, 768));
  EXPECT_EQ(viewModel.displayCount(), 2);
  EXPECT_EQ(viewModel.currentDisplayName(), "2");  // no screen of that frame

  // The user switches displays: one frame, on the new display.
  loops->streaming->model.set(streamingOn(1));
  ASSERT_TRUE(processEventsUntil([&] {
    auto* panel = viewModel.screenBorderManager().panel();
    return panel && panel->geometry() == QRect(0, 0, 800, 600);
  }));

  auto paused = streamingOn(1);
  paused.state.kind = StreamingModel::StreamingState::Kind::paused;
  loops->streaming->model.set(paused);
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.screenBorderManager().panel() == nullptr; }));

  // Sharing impossible: no frame even while active.
  loops->application->model.set(ApplicationModel{});
  loops->streaming->model.set(streamingOn(1));
  settle();
  settle();
  EXPECT_EQ(viewModel.screenBorderManager().panel(), nullptr);

  viewModel.detectOtherAppCopies();
  EXPECT_EQ(loops->otherEvents().size(), 1U);

  // A display the test's screen covers exactly, a screen that names no monitor (as a virtual server's): the
  // status text names the display by its place in the list, not by the output ("screen") nor by its id.
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen->model().isEmpty());
  const QRect area = screen->geometry();
  auto covered = streamingOn(2);
  covered.currentDisplayID = 9;
  covered.displays[1].id = 9;
  covered.displays[1].frame = {double(area.x()), double(area.y()), double(area.width()),
                               double(area.height())};
  loops->streaming->model.set(covered);
  ASSERT_TRUE(
      processEventsUntil([&] { return viewModel.displayCount() == 2 && viewModel.selectedDisplay() == 9; }));
  EXPECT_EQ(viewModel.currentDisplayName(), "2");
}

TEST_F(StatusBarViewModelsTest, HeadlessManagerFollowsTheStreamingModelByItself) {
  ApplicationModel able;
  able.ableToShareScreen = true;
  loops->application->model.set(able);
  ScreenBorderFrameManager manager;
  manager.startObserving(TheServices::shared());
  EXPECT_EQ(manager.panel(), nullptr);  // no active stream yet, and no failure
  loops->streaming->model.set(streamingOn(2));
  ASSERT_TRUE(processEventsUntil([&] { return manager.panel() != nullptr; }));
  EXPECT_EQ(manager.panel()->geometry(), QRect(800, 0, 1024, 768));
  EXPECT_TRUE(manager.panel()->flags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(manager.panel()->flags().testFlag(Qt::WindowStaysOnTopHint));
  // The frame is only its ring: the middle of the display is not part of the window.
  EXPECT_TRUE(manager.panel()->mask().contains(QPoint(1, 384)));
  EXPECT_FALSE(manager.panel()->mask().contains(QPoint(512, 384)));
  loops->streaming->model.set(StreamingModel{});
  ASSERT_TRUE(processEventsUntil([&] { return manager.panel() == nullptr; }));
}

// The status bar's and the navigation's view models both follow the stream, beside the headless shape's
// manager: on screen there is one ring per frame, whichever of them shows it, and it goes with the last.
TEST_F(StatusBarViewModelsTest, ManagersShowingOneFrameShareOneWindow) {
  const auto framesOnScreen = [] {
    int count = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows())
      if (dynamic_cast<ScreenBorderWindow*>(window) && window->isVisible())
        ++count;
    return count;
  };
  ApplicationModel able;
  able.ableToShareScreen = true;
  loops->application->model.set(able);
  StreamingViewModel bar(TheServices::shared());
  auto navigation = std::make_unique<StreamingViewModel>(TheServices::shared());
  ScreenBorderFrameManager headless;
  headless.startObserving(TheServices::shared());
  loops->streaming->model.set(streamingOn(2));
  ASSERT_TRUE(processEventsUntil([&] {
    return bar.screenBorderManager().panel() && navigation->screenBorderManager().panel() && headless.panel();
  }));
  EXPECT_EQ(bar.screenBorderManager().panel(), navigation->screenBorderManager().panel());
  EXPECT_EQ(bar.screenBorderManager().panel(), headless.panel());
  EXPECT_EQ(framesOnScreen(), 1);

  // A model that changes nothing keeps the window (no new ring flickering in over the old).
  ScreenBorderWindow* shown = headless.panel();
  loops->streaming->model.set(streamingOn(2));
  settle();
  EXPECT_EQ(headless.panel(), shown);

  // One holder lets go: the others' ring stays.
  navigation.reset();
  headless.hideBorder();
  settle();
  ASSERT_NE(bar.screenBorderManager().panel(), nullptr);
  EXPECT_TRUE(bar.screenBorderManager().panel()->isVisible());
  EXPECT_EQ(framesOnScreen(), 1);

  // A manager on another display: its own ring there, beside the one the bar holds.
  ScreenBorderFrameManager other;
  other.showBorder({0, 0, 800, 600});
  EXPECT_EQ(framesOnScreen(), 2);
  other.hideBorder();
  EXPECT_EQ(framesOnScreen(), 1);

  // The stream stops: every holder lets go and the ring goes.
  loops->streaming->model.set(StreamingModel{});
  ASSERT_TRUE(processEventsUntil([&] { return bar.screenBorderManager().panel() == nullptr; }));
  EXPECT_EQ(framesOnScreen(), 0);
}

QStringList badges(const SessionNavigationViewModel& viewModel) {
  QStringList list;
  for (const auto& entry : viewModel.navigationItems()) {
    const auto map = entry.toMap();
    list.push_back(map["itemType"].toString() + ":" + map["badgeText"].toString());
  }
  return list;
}

ChatModel chatWith(std::vector<std::string> mids) {
  std::vector<ChatMessage> messages;
  for (auto& mid : mids) {
    ChatMessage message;
    message.value.mid = std::move(mid);
    messages.push_back(std::move(message));
  }
  return ChatModel{std::move(messages)};
}

TEST_F(StatusBarViewModelsTest, NavigationFollowsDisplaysAndCountsUnseenChatOnHome) {
  SessionModel session;
  session.sessionConfig = SupportConfig{};
  session.sessionConfig->sessionFeatures.chat = true;
  session.sessionConfig->sessionFeatures.fileTransfer = FileTransferPolicy::disabled;
  loops->session->model.set(session);
  loops->streaming->model.set(streamingOn(1));  // two displays
  SessionNavigationViewModel viewModel(TheServices::shared());
  EXPECT_EQ(viewModel.fileTransferViewModel(), nullptr);
  EXPECT_EQ(badges(viewModel), QStringList({"home:"}));

  // The session gets its identifier: the live lists are followed from now on.
  session.sessionID = "s1";
  loops->session->model.set(session);
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.navigation().sessionID().has_value(); }));
  ASSERT_TRUE(processEventsUntil([&] { return badges(viewModel).size() == 2; }));
  EXPECT_EQ(badges(viewModel), QStringList({"home:", "displaySelector:"}));

  viewModel.select(QStringLiteral("displaySelector"));
  loops->chat->model.set(chatWith({"m1", "m2"}));
  ASSERT_TRUE(processEventsUntil([&] { return badges(viewModel).front() == "home:2"; }));
  viewModel.select(QStringLiteral("home"));
  EXPECT_EQ(viewModel.selectedItemName(), "home");
  EXPECT_EQ(badges(viewModel).front(), "home:");

  // One display left while the screen choice is selected: home is selected again.
  viewModel.select(QStringLiteral("displaySelector"));
  auto one = streamingOn(1);
  one.displays.pop_back();
  loops->streaming->model.set(one);
  ASSERT_TRUE(processEventsUntil([&] { return badges(viewModel).size() == 1; }));
  EXPECT_EQ(viewModel.selectedItemName(), "home");
}

}  // namespace
}  // namespace orvanta
