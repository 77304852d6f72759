#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/framework/models/support_config.h"

namespace orvanta {

// The panes of the session window's side navigation, in their order.
enum class SessionNavigationItem { home, fileTransfer, displaySelector };
std::string_view caseName(SessionNavigationItem item);
std::optional<SessionNavigationItem> navigationItemFromCaseName(std::string_view name);

// One entry of the navigation.
struct NavigationEntry {
  std::string id;  // new for every entry built
  SessionNavigationItem itemType = SessionNavigationItem::home;
  std::string image;
  std::optional<std::string> badgeText;  // none: no badge
  bool operator==(const NavigationEntry&) const = default;
};

// Whether the user has seen one file or chat message, by its badge key. Stored per session as
// {"id": ..., "viewed": ...}; both keys are required.
struct SeenRecord {
  std::string id;
  bool viewed = false;
  bool operator==(const SeenRecord&) const = default;
};
nlohmann::ordered_json encodeSeenRecords(const std::vector<SeenRecord>& records);
// None when the text is not a JSON array of such records.
std::optional<std::vector<SeenRecord>> decodeSeenRecords(const std::string& text);

// The navigation's entries, selection and unseen-item badges, and the seen state kept in session storage so
// badges survive a restart of the client within the session. Plain C++: the view model feeds it and shows
// its entries. Main thread.
class SessionNavigation {
 public:
  static constexpr const char* kFileItemsKey = "file_transfer_items";
  static constexpr const char* kChatItemsKey = "chat_message_items";
  static constexpr const char* kLogComponent = "SessionNavigationViewModel";
  // The chat transcript keeps only its newest messages (a technician can send without end); the seen
  // states of messages older than that go with them, oldest first.
  static constexpr std::size_t kMaximumChatRecords = 500;

  struct Links {
    std::function<std::string()> newId;
    std::function<void(const std::string& message)> warn;
    // Session storage: JSON text under (session, key); reading waits for the storage, writing does not.
    std::function<std::optional<std::string>(const std::string& sessionID, const std::string& key)> load;
    std::function<void(const std::string& sessionID, const std::string& key, const std::string& json)> store;
    // Runs `task` once, `kStoreInterval` later, on this thread. Without it every change is stored at once.
    std::function<void(std::function<void()> task)> later;
  };
  // A technician's flood of chat changes the seen states with every message: they are written at most once
  // per interval, the last of a burst once it is over.
  static constexpr std::chrono::milliseconds kStoreInterval{1000};

  // Home and file transfer, home selected.
  explicit SessionNavigation(Links links);
  // Writes a store still waiting for its interval.
  ~SessionNavigation();
  SessionNavigation(const SessionNavigation&) = delete;
  SessionNavigation& operator=(const SessionNavigation&) = delete;

  // The construction's remaining steps: the screen entry with two or more displays, and without a session
  // configuration nothing more; a disabled file transfer removes its entry.
  void setUp(std::size_t displayCount, const std::optional<SupportConfig>& sessionConfig);

  const std::vector<NavigationEntry>& entries() const { return entries_; }
  SessionNavigationItem selectedItem() const { return selected_; }
  const std::vector<SeenRecord>& files() const { return files_.records; }
  const std::vector<SeenRecord>& chatMessages() const { return chatMessages_.records; }
  const std::optional<std::string>& sessionID() const { return sessionID_; }

  // The first session model with an identifier: loads the stored seen states and sets the badges from
  // them. True only the first time.
  bool beginSession(const std::string& sessionID);

  // The live lists: each new key is recorded, seen when its pane is the selected one.
  void filesChanged(const std::vector<std::string>& badgeKeys);
  void chatChanged(const std::vector<std::string>& messageIds);
  void displaysChanged(std::size_t count);

  void select(SessionNavigationItem item);
  void updateBadge(SessionNavigationItem item, std::size_t count, bool clear);
  // Writes the seen states, or with `later` asks for a write at the end of the interval (nothing more while
  // one waits).
  void storeBadgeItems();
  // Writes a store still waiting, now (at exit).
  void flushStore();
  void addDisplaySelectorItem();
  void removeDisplaySelectorItem();
  const NavigationEntry* navigationItem(SessionNavigationItem item) const;

 private:
  NavigationEntry makeEntry(SessionNavigationItem item);
  // One list of seen states with an index of its keys, so that a long list is merged in linear time.
  struct SeenList {
    std::vector<SeenRecord> records;
    std::unordered_set<std::string> ids;
  };
  // Appends a record for each key the list does not hold yet; true when one was appended.
  bool merge(SeenList& list, const std::vector<std::string>& keys, bool viewed);
  void loadInto(const char* key, SeenList& list);
  void trimChat();
  void selectFallback();
  static std::size_t unseen(const std::vector<SeenRecord>& records);

  Links links_;
  std::vector<NavigationEntry> entries_;
  SessionNavigationItem selected_ = SessionNavigationItem::home;
  SeenList files_;
  SeenList chatMessages_;
  std::optional<std::string> sessionID_;
  // Whether the lists changed since they were last stored: a badge update that changes nothing writes
  // nothing (the chat model changes with every message).
  bool unstored_ = true;
  bool storeWaiting_ = false;
  // Ends with the navigation, so that a waiting store cannot reach it afterwards.
  std::shared_ptr<SessionNavigation*> self_ = std::make_shared<SessionNavigation*>(this);
  void writeBadgeItems();
};

}  // namespace orvanta
