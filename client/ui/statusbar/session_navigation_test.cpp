#include "client/ui/statusbar/session_navigation.h"

#include <algorithm>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Item = SessionNavigationItem;

// Session storage as the navigation sees it, and the warnings it logs.
struct Store {
  std::map<std::pair<std::string, std::string>, std::string> values;
  std::vector<std::string> warnings;
  int ids = 0;
  int writes = 0;

  SessionNavigation::Links links() {
    return {
        .newId = [this] { return "id-" + std::to_string(++ids); },
        .warn = [this](const std::string& message) { warnings.push_back(message); },
        .load = [this](const std::string& session, const std::string& key) -> std::optional<std::string> {
          auto found = values.find({session, key});
          return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        .store =
            [this](const std::string& session, const std::string& key, const std::string& json) {
              values[{session, key}] = json;
              ++writes;
            },
    };
  }
};

std::vector<Item> types(const SessionNavigation& navigation) {
  std::vector<Item> list;
  for (const auto& entry : navigation.entries())
    list.push_back(entry.itemType);
  return list;
}

std::optional<std::string> badge(const SessionNavigation& navigation, Item item) {
  const auto* entry = navigation.navigationItem(item);
  return entry ? entry->badgeText : std::nullopt;
}

SupportConfig config(bool chat, FileTransferPolicy files) {
  SupportConfig c;
  c.sessionFeatures.chat = chat;
  c.sessionFeatures.fileTransfer = files;
  return c;
}

TEST(SessionNavigationTest, EntriesFollowTheDisplaysAndTheFileTransferPolicy) {
  Store store;
  SessionNavigation one(store.links());
  one.setUp(1, config(true, FileTransferPolicy::full));
  EXPECT_EQ(types(one), (std::vector<Item>{Item::home, Item::fileTransfer}));

  SessionNavigation noConfig(store.links());
  noConfig.setUp(2, std::nullopt);
  EXPECT_EQ(types(noConfig), (std::vector<Item>{Item::home, Item::fileTransfer, Item::displaySelector}));

  SessionNavigation disabled(store.links());
  disabled.setUp(1, config(false, FileTransferPolicy::disabled));
  EXPECT_EQ(types(disabled), (std::vector<Item>{Item::home}));

  // A second display later adds the screen entry at the end; back to one while it is selected moves the
  // selection home.
  one.displaysChanged(2);
  one.displaysChanged(3);
  EXPECT_EQ(types(one), (std::vector<Item>{Item::home, Item::fileTransfer, Item::displaySelector}));
  one.select(Item::displaySelector);
  one.displaysChanged(1);
  EXPECT_EQ(types(one), (std::vector<Item>{Item::home, Item::fileTransfer}));
  EXPECT_EQ(one.selectedItem(), Item::home);
  EXPECT_NE(one.entries()[0].id, one.entries()[1].id);
}

TEST(SessionNavigationTest, UnseenMessagesBadgeHomeUntilItIsSelected) {
  Store store;
  SessionNavigation navigation(store.links());
  navigation.setUp(1, config(true, FileTransferPolicy::full));
  ASSERT_TRUE(navigation.beginSession("s1"));
  EXPECT_FALSE(navigation.beginSession("s2"));
  navigation.select(Item::fileTransfer);

  navigation.chatChanged({"m1", "m2", "m3"});
  EXPECT_EQ(badge(navigation, Item::home), "3");
  navigation.select(Item::home);
  EXPECT_EQ(badge(navigation, Item::home), std::nullopt);
  const auto stored = store.values[std::make_pair(std::string("s1"), std::string("chat_message_items"))];
  EXPECT_EQ(stored, R"([{"id":"m1","viewed":true},{"id":"m2","viewed":true},{"id":"m3","viewed":true}])");

  // While home is selected a new message is seen at once.
  navigation.chatChanged({"m1", "m2", "m3", "m4"});
  EXPECT_EQ(badge(navigation, Item::home), std::nullopt);
  EXPECT_TRUE(navigation.chatMessages().back().viewed);
}

TEST(SessionNavigationTest, AFloodOfMessagesKeepsTheNewestSeenStatesAndStoresOnlyChanges) {
  Store store;
  SessionNavigation navigation(store.links());
  navigation.setUp(1, config(true, FileTransferPolicy::full));
  navigation.beginSession("s1");
  navigation.select(Item::fileTransfer);
  std::vector<std::string> ids;
  for (int i = 0; i < 700; ++i)
    ids.push_back("m" + std::to_string(i));
  navigation.chatChanged(ids);
  ASSERT_EQ(navigation.chatMessages().size(), SessionNavigation::kMaximumChatRecords);
  EXPECT_EQ(navigation.chatMessages().front().id, "m200");
  EXPECT_EQ(badge(navigation, Item::home), "500");
  const auto stored = decodeSeenRecords(store.values[{"s1", "chat_message_items"}]);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, navigation.chatMessages());

  // The same transcript again changes nothing and writes nothing; one more message is stored.
  const int writes = store.writes;
  navigation.chatChanged(std::vector<std::string>(ids.end() - 500, ids.end()));
  EXPECT_EQ(store.writes, writes);
  ids.push_back("m700");
  navigation.chatChanged(std::vector<std::string>(ids.end() - 500, ids.end()));
  EXPECT_GT(store.writes, writes);
  EXPECT_EQ(navigation.chatMessages().back().id, "m700");
  EXPECT_EQ(navigation.chatMessages().front().id, "m201");
  EXPECT_EQ(badge(navigation, Item::home), "500");
}

// Stores put off to the end of the interval: the tasks waiting for it.
struct Deferred {
  std::vector<std::function<void()>> tasks;
  SessionNavigation::Links links(Store& store) {
    auto links = store.links();
    links.later = [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
    return links;
  }
  void runAll() {
    auto due = std::move(tasks);
    tasks.clear();
    for (auto& task : due)
      task();
  }
};

std::vector<std::string> messageIds(int from, int to) {
  std::vector<std::string> ids;
  for (int i = from; i < to; ++i)
    ids.push_back("m" + std::to_string(i));
  return ids;
}

TEST(SessionNavigationTest, ABurstOfChangesIsStoredOnceAtTheEndOfTheIntervalAndTheLastStateAtExit) {
  Store store;
  Deferred deferred;
  std::vector<SeenRecord> atExit;
  {
    SessionNavigation navigation(deferred.links(store));
    navigation.setUp(1, config(true, FileTransferPolicy::full));
    navigation.beginSession("s1");
    navigation.select(Item::fileTransfer);
    deferred.runAll();
    const int writesBefore = store.writes;

    // A flood: every message a new transcript, one write waiting for all of them.
    for (int i = 1; i <= 800; ++i)
      navigation.chatChanged(messageIds(std::max(0, i - 500), i));
    EXPECT_EQ(store.writes, writesBefore);
    ASSERT_EQ(deferred.tasks.size(), 1u);
    deferred.runAll();
    EXPECT_EQ(decodeSeenRecords(store.values[{"s1", "chat_message_items"}]), navigation.chatMessages());
    EXPECT_EQ(navigation.chatMessages().back().id, "m799");

    // Nothing new, nothing asked; seeing the messages asks for one more write, which exit makes.
    navigation.chatChanged(messageIds(300, 800));
    EXPECT_TRUE(deferred.tasks.empty());
    navigation.select(Item::home);
    EXPECT_EQ(deferred.tasks.size(), 1u);
    atExit = navigation.chatMessages();
  }
  const auto stored = decodeSeenRecords(store.values[{"s1", "chat_message_items"}]);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, atExit);
  EXPECT_TRUE(stored->back().viewed);
  // The interval ending after the navigation is gone touches nothing.
  const int writes = store.writes;
  deferred.runAll();
  EXPECT_EQ(store.writes, writes);
}

TEST(SessionNavigationTest, StoredSeenStateRestoresBadgesWithoutCountingTwice) {
  Store store;
  store.values[{"s1", "file_transfer_items"}] =
      R"([{"id":"a.pdf2023-11-14 22:13:20 +0000","viewed":false},{"id":"b.pdf2023-11-14 22:13:21 +0000","viewed":true}])";
  store.values[{"s1", "chat_message_items"}] = R"([{"id":"m1","viewed":false}])";
  SessionNavigation navigation(store.links());
  navigation.setUp(1, config(true, FileTransferPolicy::full));
  navigation.beginSession("s1");
  EXPECT_EQ(badge(navigation, Item::fileTransfer), "1");
  EXPECT_EQ(badge(navigation, Item::home), "1");

  // The live list repeats a stored file (same key) and adds one; home is selected, so files are not seen.
  navigation.filesChanged({"a.pdf2023-11-14 22:13:20 +0000", "a.pdf2023-11-14 22:13:20 +0000", "c.pdf"});
  EXPECT_EQ(navigation.files().size(), 3U);
  EXPECT_EQ(badge(navigation, Item::fileTransfer), "2");
}

TEST(SessionNavigationTest, BadStoredListsCountAsNone) {
  for (const char* text : {"", "{}", R"([{"id":"x"}])", R"([{"viewed":true}])", R"([{"id":1,"viewed":true}])",
                           "[1]", "not json"}) {
    EXPECT_EQ(decodeSeenRecords(text), std::nullopt) << text;
    Store store;
    store.values[{"s", "chat_message_items"}] = text;
    SessionNavigation navigation(store.links());
    navigation.setUp(1, std::nullopt);
    navigation.beginSession("s");
    EXPECT_TRUE(navigation.chatMessages().empty()) << text;
  }
  EXPECT_EQ(decodeSeenRecords("[]"), std::vector<SeenRecord>{});
}

TEST(SessionNavigationTest, MissingEntriesAndSessionAreWarnedAbout) {
  Store store;
  SessionNavigation navigation(store.links());
  navigation.setUp(1, config(false, FileTransferPolicy::disabled));
  navigation.updateBadge(Item::home, 1, false);  // no session yet: not stored
  navigation.select(Item::fileTransfer);
  navigation.select(Item::displaySelector);
  EXPECT_EQ(navigation.selectedItem(), Item::home);
  EXPECT_EQ(badge(navigation, Item::home), "1");  // the fallback clears no badge
  EXPECT_EQ(store.warnings,
            (std::vector<std::string>{
                "Storage of badge item data skipped due to nil sessionID.",
                "Cannot select fileTransfer - item not found in navigationItems. Falling back to .home",
                "Cannot select displaySelector - item not found in navigationItems. Falling back to .home"}));
  EXPECT_TRUE(store.values.empty());

  navigation.updateBadge(Item::fileTransfer, 2, false);
  EXPECT_EQ(store.warnings.back(),
            "Cannot update badge for fileTransfer - item not found in navigationItems");
}

}  // namespace
}  // namespace orvanta
