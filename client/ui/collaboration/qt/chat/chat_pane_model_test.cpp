#include "client/ui/collaboration/qt/chat/chat_pane_model.h"

#include <QGuiApplication>
#include <QStringList>

#include <any>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/collaboration/events/chat_info_model.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/view_model_test_support.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/ui/collaboration/qt/chat/chat_environment.h"
#include "client/ui/collaboration/qt/chat/chat_rules.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

QGuiApplication& application() {
  // Offscreen: the rules reach the clipboard, which needs a platform but no display.
  static int argc = 3;
  static char name[] = "orvanta_ui_chat_qt_tests";
  static char platform[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  static QGuiApplication* instance = new QGuiApplication(argc, argv);
  return *instance;
}

using test::processEventsUntilDone;

template <typename M>
using Source = test::PublishedSource<M>;

class Models final : public DataProviderService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    if (type == typeid(ChatModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ChatModel>>(chat));
    if (type == typeid(ChatInfoModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ChatInfoModel>>(chatInfo));
    if (type == typeid(StateModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StateModel>>(state));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    return std::nullopt;
  }
  std::shared_ptr<Source<ChatModel>> chat = std::make_shared<Source<ChatModel>>();
  std::shared_ptr<Source<ChatInfoModel>> chatInfo = std::make_shared<Source<ChatInfoModel>>();
  std::shared_ptr<Source<StateModel>> state = std::make_shared<Source<StateModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
};

using Dispatch = test::RecordingDispatch;

using Controllers = test::TestControllers<Models, Dispatch>;

class Shell final : public ChatApplicationShell {
 public:
  bool isActive() const override { return true; }
  bool isHidden() const override { return false; }
  std::optional<bool> isMainWindowMinimized() const override { return std::nullopt; }
  void activateIgnoringOtherApps() override {}
  void bringMainWindowToFront() override {}
  void postSwitchToChatTab() override {}
  void requestUserAttention() override {}
};

class Notices final : public UserNotificationCenter {
 public:
  void add(const std::string&, const std::string&) override {}
  void deliveredNotifications(std::function<void(std::vector<std::uint32_t>)> completion) override {
    completion({});
  }
  void removeDeliveredNotifications(const std::vector<std::uint32_t>&) override {}
};

ChatMessage wire(const std::string& type,
                 const std::string& name,
                 const std::string& text,
                 int64_t timestamp) {
  ChatMessage item;
  item.timestamp = 1;
  item.value = {"Acme", false, text, "m" + text, name, "id", timestamp, type};
  return item;
}

class ChatPaneModelTest : public testing::Test {
 protected:
  ChatPaneModelTest() {
    application();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(controllers); };
    services = TheServices::create(factories);
  }
  ~ChatPaneModelTest() override { services->dispose(); }

  ChatEnvironment environment() { return ChatEnvironment{services, &shell, &notices, &mainQueue}; }

  template <typename E>
  std::vector<E> sent() const {
    std::vector<E> events;
    for (const auto& event : controllers->dispatch->sent) {
      if (const auto* typed = std::any_cast<E>(&event))
        events.push_back(*typed);
    }
    return events;
  }

  std::shared_ptr<Controllers> controllers = std::make_shared<Controllers>();
  std::shared_ptr<TheServices> services;
  Shell shell;
  Notices notices;
  ManualMainQueue mainQueue;
};

TEST_F(ChatPaneModelTest, UnsentTextIsKeptCutAndTellsTheTechnicianTheUserTypes) {
  ChatPaneModel model(environment(), nullptr);
  model.setUnsentText(QString(6000, QLatin1Char('x')));
  EXPECT_EQ(model.unsentText().size(), 5000);
  EXPECT_EQ(sent<ChatInfoUserEvent>().size(), 1u);
  // Clearing the row says nothing more.
  model.setUnsentText(QString());
  EXPECT_EQ(sent<ChatInfoUserEvent>().size(), 1u);

  model.addClientMessage(QStringLiteral("hello"));
  const auto messages = sent<ChatUserEvent>();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::get<ChatUserEvent::AddClientMessage>(messages[0].value).message, "hello");

  model.addFocusOnChatValue(false);
  const auto focus = sent<StateUserEvent>();
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_FALSE(std::get<StateUserEvent::AddFocusOnChatValue>(focus[0].value).focusOnChat);
}

TEST_F(ChatPaneModelTest, ConversationRowsSayWhoWroteAndWhen) {
  ChatPaneModel model(environment(), nullptr);
  ChatModel chat;
  chat.messages = {wire("host", "Me", "Hi", 1'700'000'000'000),
                   wire("agent", "Anna", "Hello", 1'700'000'000'000), wire("system", "x", "skipped", 0)};
  controllers->models->chat->model.set(chat);
  auto* rows = model.conversation();
  ASSERT_TRUE(processEventsUntilDone([&] { return rows->rowCount() == 2; }));
  // As the view reads them: by the roles' names.
  const auto role = [&](int row, const char* name) {
    return rows->data(rows->index(row), rows->roleNames().key(name));
  };
  EXPECT_TRUE(role(0, "fromUser").toBool());
  EXPECT_FALSE(role(1, "fromUser").toBool());
  EXPECT_EQ(role(1, "user").toString(), "Anna");
  EXPECT_EQ(role(1, "message").toString(), "Hello");
  EXPECT_EQ(role(1, "time").toString(), ChatPaneModel::timeText(1'700'000'000'000));
  EXPECT_TRUE(role(1, "accessibleLabel").toString().contains("Anna. "));
  EXPECT_TRUE(
      role(1, "accessibleLabel").toString().endsWith(ChatPaneModel::spokenTimeText(1'700'000'000'000) + "."));
  EXPECT_FALSE(role(2, "user").isValid());
}

// The rows change as the transcript does: a view keeps the rows it shows, and only a transcript delivered
// anew resets them.
TEST_F(ChatPaneModelTest, TheConversationFollowsTheTranscriptAsItGrowsIsTrimmedAndIsDeliveredAnew) {
  ChatPaneModel model(environment(), nullptr);
  auto* rows = model.conversation();
  const auto texts = [&] {
    QStringList list;
    for (int row = 0; row < rows->count(); ++row)
      list.append(rows->entry(row).message);
    return list;
  };
  int resets = 0;
  int inserted = 0;
  int removed = 0;
  QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(rows, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
  QObject::connect(rows, &QAbstractItemModel::rowsRemoved,
                   [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
  const auto message = [](const char* type, const char* text) { return wire(type, "Anna", text, 1); };
  ChatTranscript transcript;
  const auto grow = [&](std::initializer_list<ChatMessage> added) {
    for (const auto& item : added)
      transcript = transcript.appending(item, 3);
    return transcript;
  };
  struct Step {
    const char* name;
    std::function<ChatTranscript()> next;
    QStringList texts;
    int resets;  // how the rows changed
    int inserted;
    int removed;
  };
  const std::vector<Step> steps = {
      {"first messages, one of an unknown type",
       [&] {
         return grow({message("agent", "1"), message("system", "x"), message("host", "2")});
       },
       {"1", "2"},
       0,
       2,
       0},
      {"the oldest dropped for a new one", [&] { return grow({message("agent", "3")}); }, {"2", "3"}, 0, 1, 1},
      {"the unknown one dropped",
       [&] {
         return grow({message("agent", "4"), message("agent", "5")});
       },
       {"3", "4", "5"},
       0,
       2,
       1},
      {"a history delivered anew",
       [&] { return transcript = ChatTranscript{message("agent", "9")}; },
       {"9"},
       1,
       0,
       0},
      {"cleared", [&] { return transcript = ChatTranscript{}; }, {}, 1, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    resets = inserted = removed = 0;
    controllers->models->chat->model.set(ChatModel{step.next()});
    EXPECT_TRUE(processEventsUntilDone([&] { return texts() == step.texts; })) << texts().join(',').toStdString();
    EXPECT_EQ(rows->count(), step.texts.size());
    EXPECT_EQ(resets, step.resets);
    EXPECT_EQ(inserted, step.inserted);
    EXPECT_EQ(removed, step.removed);
  }
}

TEST_F(ChatPaneModelTest, WritingNeedsATechnicianAndTheSwitchFollowsTheSession) {
  ChatPaneModel model(environment(), nullptr);
  EXPECT_EQ(model.attendeeCount(), 0);
  EXPECT_TRUE(model.focusOnChatSwitch());
  SessionModel session;
  session.configuration.attendeeList["t1"] = Viewer{"Anna", "t1", 0, std::nullopt};
  session.sessionData.emplace();
  session.sessionData->config.emplace();
  session.sessionData->config->sessionfeatures = SupportData::Config::Sessionfeatures{};
  session.sessionData->config->sessionfeatures->focusonchat = false;
  controllers->models->session->model.set(session);
  ASSERT_TRUE(processEventsUntilDone([&] { return model.attendeeCount() == 1; }));
  EXPECT_FALSE(model.focusOnChatSwitch());
}

TEST(ChatRulesTest, TechnicianTextIsShownNeverInterpreted) {
  application();
  ChatRules rules;
  const QString html = rules.tokenText(QStringLiteral("<img src=x onerror=1> & https://a.example/?q=\"<b>\""),
                                       QStringLiteral("#112233"));
  EXPECT_FALSE(html.contains(QStringLiteral("<img")));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=1&gt; &amp; ")));
  EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
  EXPECT_TRUE(html.contains(QStringLiteral("#112233")));
  // A colour is a colour: markup in it is escaped as well.
  EXPECT_FALSE(rules.tokenText(QStringLiteral("https://a.example"), QStringLiteral("\"><script>"))
                   .contains("<script>"));
}

TEST(ChatRulesTest, OnlyWebAndMailAddressesAreHandedToTheDesktop) {
  application();
  ChatRules rules;
  EXPECT_TRUE(rules.isOpenableLink(QStringLiteral("https://a.example/path")));
  EXPECT_TRUE(rules.isOpenableLink(QStringLiteral("mailto:help@example.com")));
  EXPECT_FALSE(rules.isOpenableLink(QStringLiteral("file:///etc/passwd")));
  EXPECT_FALSE(rules.isOpenableLink(QStringLiteral("ftp://files.example")));
  EXPECT_FALSE(rules.isOpenableLink(QStringLiteral("https://a.example/%zz")));
  EXPECT_FALSE(rules.openLink(QStringLiteral("x-scheme-handler:run")));
}

TEST(ChatRulesTest, KeysAndSelectionForQml) {
  application();
  ChatRules rules;
  const auto send = rules.inputKey(Qt::Key_Return, false, ChatRules::TextField, false, true);
  EXPECT_TRUE(send["handled"].toBool());
  EXPECT_TRUE(send["send"].toBool());
  const auto other = rules.inputKey(Qt::Key_A, false, ChatRules::TextField, false, true);
  EXPECT_FALSE(other["handled"].toBool());
  EXPECT_EQ(rules.moveSelection(-1, 3, true), 2);
  EXPECT_EQ(rules.moveSelection(-1, 0, true), -1);
  EXPECT_EQ(rules.textToSend(QStringLiteral("  a b \n")), QStringLiteral("a b"));
}

}  // namespace
}  // namespace orvanta
