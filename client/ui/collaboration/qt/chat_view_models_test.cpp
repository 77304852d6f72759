#include "client/ui/collaboration/qt/chat_view_models.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/collaboration/chat_controller.h"
#include "client/collaboration/chat_info_controller.h"
#include "client/collaboration/laser_pointer_controller.h"
#include "client/framework/observe/published.h"
#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/text/localized.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using UIState = ApplicationModel::UIState;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_ui_collaboration_qt_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

template <typename M>
class Source final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

// The application, state and session models the chat views read, set by the test.
class Models final : public ServiceBase, public DataModelService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(ApplicationModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ApplicationModel>>(app));
    if (type == typeid(StateModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StateModel>>(state));
    return std::nullopt;
  }
  void show(UIState ui) {
    ApplicationModel model;
    model.uiState = ui;
    app->model.set(model);
  }
  std::shared_ptr<Source<ApplicationModel>> app = std::make_shared<Source<ApplicationModel>>();
  std::shared_ptr<Source<StateModel>> state = std::make_shared<Source<StateModel>>();
};

class RecordingAccessibility final : public ServiceBase, public AccessibilityService {
 public:
  bool isScreenReaderEnabled() const override { return true; }
  bool isFullKeyboardAccessEnabled() const override { return true; }
  void announce(const std::string& text) override { announced.push_back(text); }
  std::shared_ptr<void> observeScreenReader(std::function<void(bool)>) override { return nullptr; }
  std::vector<std::string> announced;
};

class RecordingShell final : public ChatApplicationShell {
 public:
  bool isActive() const override { return active; }
  bool isHidden() const override { return false; }
  std::optional<bool> isMainWindowMinimized() const override { return std::nullopt; }
  void activateIgnoringOtherApps() override { calls.push_back("activate"); }
  void bringMainWindowToFront() override { calls.push_back("front"); }
  void postSwitchToChatTab() override { calls.push_back("SwitchToChatTab"); }
  void requestUserAttention() override { calls.push_back("attention"); }
  bool active = false;
  std::vector<std::string> calls;
};

class RecordingNotices final : public UserNotificationCenter {
 public:
  void add(const std::string& title, const std::string& body) override {
    added.push_back(title + ": " + body);
  }
  void deliveredNotifications(std::function<void(std::vector<std::uint32_t>)> completion) override {
    completion({});
  }
  void removeDeliveredNotifications(const std::vector<std::uint32_t>&) override {}
  std::vector<std::string> added;
};

// The two chat loops behind a real controller service, without channels: the test feeds them directly.
struct Registry {
  Registry() {
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] {
      service = std::make_shared<TheControllerService>(
          std::make_shared<test::FunctionControllerFactory>([this](const std::shared_ptr<Services>&) {
            chat = makeController<ChatController>(ChatController::Options{});
            chatInfo = makeController<ChatInfoController>(ChatInfoController::Options{});
            laser = makeController<LaserPointerController>(LaserPointerController::Options{});
            return std::vector<std::shared_ptr<ControllerBase>>{chat, chatInfo, laser};
          }));
      return ServiceEntry<ControllerService>::of(service);
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    factories.slot<AccessibilityService>() = [this] {
      return ServiceEntry<AccessibilityService>::of(accessibility);
    };
    services = TheServices::create(factories);
  }
  ~Registry() { services->dispose(); }

  std::shared_ptr<Models> models = std::make_shared<Models>();
  std::shared_ptr<RecordingAccessibility> accessibility = std::make_shared<RecordingAccessibility>();
  std::shared_ptr<TheControllerService> service;
  std::shared_ptr<ChatController> chat;
  std::shared_ptr<ChatInfoController> chatInfo;
  std::shared_ptr<LaserPointerController> laser;
  std::shared_ptr<TheServices> services;
};

ChatMessage wire(const std::string& type, const std::string& mid) {
  ChatMessage item;
  item.timestamp = 1;
  item.value = {"Acme", false, "text " + mid, mid, type == "agent" ? "Tech" : "Me", "id", 1, type};
  return item;
}

class ChatViewModelsTest : public testing::Test {
 protected:
  void SetUp() override { application(); }

  void deliver(const std::vector<ChatMessage>& messages, ChatViewModel& model) {
    for (const auto& item : messages)
      registry.chat->insertAgentMessage(item);
    registry.chat->dispatchQueue().sync([] {});
    const std::size_t expected = registry.chat->model().messages.size();
    ASSERT_TRUE(processEventsUntil([&] { return model.dataModel().messages.size() == expected; }));
    QCoreApplication::processEvents();
  }

  Registry registry;
  RecordingShell shell;
  RecordingNotices notices;
  ManualMainQueue mainQueue;
};

TEST_F(ChatViewModelsTest, ATechniciansMessageBringsTheChatForwardOnlyWhileTheWindowIsShown) {
  ChatViewModel viewModel(registry.services, {shell, notices, mainQueue});
  registry.models->show(UIState::hidden);
  deliver({wire("host", "1"), wire("agent", "2"), wire("agent", "3")}, viewModel);
  mainQueue.runPending();
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(viewModel.conversation().size(), 3u);

  registry.models->show(UIState::visibile);
  deliver({wire("agent", "4")}, viewModel);
  EXPECT_TRUE(shell.calls.empty());  // only once the main queue runs
  mainQueue.runPending();
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"activate", "front", "SwitchToChatTab"}));

  shell.calls.clear();
  deliver({wire("host", "5")}, viewModel);
  mainQueue.runPending();
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(viewModel.previousMessageCount(), 5u);
}

TEST_F(ChatViewModelsTest, WithFocusOffAnInactiveApplicationGetsANoticeAndTheUrgencyHint) {
  ChatViewModel viewModel(registry.services, {shell, notices, mainQueue});
  const ChatConversationMessage message{"Tech", "hello", 1, ChatConversationMessage::UserType::agent};
  shell.active = true;
  viewModel.handleLatestMessage(message, false);
  EXPECT_TRUE(notices.added.empty());
  EXPECT_TRUE(shell.calls.empty());

  shell.active = false;
  viewModel.handleLatestMessage(message, false);
  EXPECT_EQ(notices.added, std::vector<std::string>{"Tech: hello"});
  EXPECT_EQ(shell.calls, std::vector<std::string>{"attention"});
}

TEST_F(ChatViewModelsTest, AnUnknownMessageTypeIsLeftOutWithOneFatalLineAndTheRestShown) {
  test::LogCapture log;
  ChatViewModel viewModel(registry.services, {shell, notices, mainQueue});
  deliver({wire("agent", "1"), wire("bot", "2"), wire("host", "3")}, viewModel);
  EXPECT_EQ(viewModel.conversation().size(), 2u);
  // More of the same type, each rebuilding the conversation: still the one line.
  deliver({wire("bot", "4")}, viewModel);
  deliver({wire("bot", "5"), wire("spam", "6")}, viewModel);
  EXPECT_EQ(viewModel.conversation().size(), 2u);
  EXPECT_TRUE(log.waitFor(ChatViewModel::kLogComponent,
                          "Invalid chat structure format: userTypeString=spam. Skipping message."));
  int botLines = 0;
  for (const auto& entry : log.entries())
    botLines +=
        entry.message == "Invalid chat structure format: userTypeString=bot. Skipping message." ? 1 : 0;
  EXPECT_EQ(botLines, 1);
}

ChatInfo participant(const std::string& name, const std::string& status, const std::string& type = "agent") {
  return ChatInfo{"id-" + name, type, name, false, status, 0, 0};
}

TEST_F(ChatViewModelsTest, TheTypingNoticeIsAnnouncedAtEveryUpdateThatHasOne) {
  ChatInfoViewModel viewModel(registry.services);
  auto report = [&](std::vector<ChatInfo> list) {
    registry.chatInfo->updateChatInfo(list);
    ASSERT_TRUE(processEventsUntil([&] { return viewModel.dataModel().chatInfoList == list; }));
  };
  report({participant("Ann", "active")});
  const auto expected = typingNotice(ChatInfoModel{{participant("Ann", "active")}},
                                     [](std::string_view key) { return localized(key); });
  EXPECT_EQ(viewModel.typingNotification(), expected);
  report({participant("Ann", "active"), participant("Me", "idle", "host")});
  EXPECT_EQ(registry.accessibility->announced, (std::vector<std::string>{*expected, *expected}));

  report({participant("Ann", "Active")});
  EXPECT_EQ(viewModel.typingNotification(), std::nullopt);
  EXPECT_EQ(registry.accessibility->announced.size(), 2u);
}

TEST_F(ChatViewModelsTest, TheLaserPointerIsShownOnWhileAnnotationRuns) {
  LaserPointerViewModel viewModel(registry.services);
  EXPECT_FALSE(viewModel.isLaserPointerOn());
  registry.laser->dispatchEventSync(
      LaserPointerEffectsFeedbackEvent{LaserPointerEffectsFeedbackEvent::DidStart{}});
  EXPECT_TRUE(processEventsUntil([&] { return viewModel.isLaserPointerOn(); }));
  registry.laser->dispatchEventSync(
      LaserPointerEffectsFeedbackEvent{LaserPointerEffectsFeedbackEvent::DidStop{}});
  EXPECT_TRUE(processEventsUntil([&] { return !viewModel.isLaserPointerOn(); }));
}

}  // namespace
}  // namespace orvanta
