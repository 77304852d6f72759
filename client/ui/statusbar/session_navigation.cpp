#include "client/ui/statusbar/session_navigation.h"

#include <algorithm>

namespace orvanta {

namespace {

std::string imageOf(SessionNavigationItem item) {
  switch (item) {
    case SessionNavigationItem::home:
      return "HomeIcon";
    case SessionNavigationItem::fileTransfer:
      return "FilesIcon";
    case SessionNavigationItem::displaySelector:
      return "ScreenIcon";
  }
  return {};
}

}  // namespace

std::string_view caseName(SessionNavigationItem item) {
  switch (item) {
    case SessionNavigationItem::home:
      return "home";
    case SessionNavigationItem::fileTransfer:
      return "fileTransfer";
    case SessionNavigationItem::displaySelector:
      return "displaySelector";
  }
  return "home";
}

std::optional<SessionNavigationItem> navigationItemFromCaseName(std::string_view name) {
  for (auto item : {SessionNavigationItem::home, SessionNavigationItem::fileTransfer,
                    SessionNavigationItem::displaySelector}) {
    if (caseName(item) == name)
      return item;
  }
  return std::nullopt;
}

nlohmann::ordered_json encodeSeenRecords(const std::vector<SeenRecord>& records) {
  auto array = nlohmann::ordered_json::array();
  for (const auto& record : records) {
    nlohmann::ordered_json object;
    object["id"] = record.id;
    object["viewed"] = record.viewed;
    array.push_back(std::move(object));
  }
  return array;
}

std::optional<std::vector<SeenRecord>> decodeSeenRecords(const std::string& text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array())
    return std::nullopt;
  std::vector<SeenRecord> records;
  for (const auto& item : json) {
    if (!item.is_object())
      return std::nullopt;
    const auto id = item.find("id");
    const auto viewed = item.find("viewed");
    if (id == item.end() || viewed == item.end() || !id->is_string() || !viewed->is_boolean())
      return std::nullopt;
    records.push_back({id->get<std::string>(), viewed->get<bool>()});
  }
  return records;
}

SessionNavigation::SessionNavigation(Links links) : links_(std::move(links)) {
  entries_ = {makeEntry(SessionNavigationItem::home), makeEntry(SessionNavigationItem::fileTransfer)};
}

SessionNavigation::~SessionNavigation() {
  flushStore();
}

NavigationEntry SessionNavigation::makeEntry(SessionNavigationItem item) {
  return {links_.newId ? links_.newId() : std::string(), item, imageOf(item), std::nullopt};
}

void SessionNavigation::setUp(std::size_t displayCount, const std::optional<SupportConfig>& sessionConfig) {
  if (!navigationItem(SessionNavigationItem::home) && !entries_.empty())
    selected_ = entries_.front().itemType;
  if (displayCount >= 2)
    entries_.push_back(makeEntry(SessionNavigationItem::displaySelector));
  if (!sessionConfig)
    return;
  if (sessionConfig->sessionFeatures.fileTransfer == FileTransferPolicy::disabled) {
    std::erase_if(entries_,
                  [](const NavigationEntry& e) { return e.itemType == SessionNavigationItem::fileTransfer; });
  }
}

bool SessionNavigation::beginSession(const std::string& sessionID) {
  if (sessionID_)
    return false;
  sessionID_ = sessionID;
  loadInto(kFileItemsKey, files_);
  loadInto(kChatItemsKey, chatMessages_);
  return true;
}

bool SessionNavigation::merge(SeenList& list, const std::vector<std::string>& keys, bool viewed) {
  bool appended = false;
  for (const auto& key : keys) {
    if (list.ids.insert(key).second) {
      list.records.push_back({key, viewed});
      appended = true;
    }
  }
  unstored_ = unstored_ || appended;
  return appended;
}

void SessionNavigation::trimChat() {
  auto& records = chatMessages_.records;
  if (records.size() <= kMaximumChatRecords)
    return;
  const auto dropped = records.size() - kMaximumChatRecords;
  for (std::size_t i = 0; i < dropped; ++i)
    chatMessages_.ids.erase(records[i].id);
  records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(dropped));
  unstored_ = true;
}

void SessionNavigation::loadInto(const char* key, SeenList& list) {
  const auto text = links_.load ? links_.load(*sessionID_, key) : std::nullopt;
  const auto stored = text ? decodeSeenRecords(*text) : std::nullopt;
  if (!stored)
    return;
  for (const auto& record : *stored) {
    if (list.ids.insert(record.id).second) {
      list.records.push_back(record);
      continue;
    }
    auto found = std::find_if(list.records.begin(), list.records.end(),
                              [&](const SeenRecord& r) { return r.id == record.id; });
    if (found != list.records.end())
      found->viewed = record.viewed;
  }
  unstored_ = true;
  const bool chat = std::string_view(key) == kChatItemsKey;
  if (chat)
    trimChat();
  updateBadge(chat ? SessionNavigationItem::home : SessionNavigationItem::fileTransfer, unseen(list.records),
              false);
}

std::size_t SessionNavigation::unseen(const std::vector<SeenRecord>& records) {
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [](const SeenRecord& r) { return !r.viewed; }));
}

void SessionNavigation::filesChanged(const std::vector<std::string>& badgeKeys) {
  merge(files_, badgeKeys, selected_ == SessionNavigationItem::fileTransfer);
  updateBadge(SessionNavigationItem::fileTransfer, unseen(files_.records), false);
}

void SessionNavigation::chatChanged(const std::vector<std::string>& messageIds) {
  if (merge(chatMessages_, messageIds, selected_ == SessionNavigationItem::home))
    trimChat();
  updateBadge(SessionNavigationItem::home, unseen(chatMessages_.records), false);
}

void SessionNavigation::displaysChanged(std::size_t count) {
  if (count < 2)
    removeDisplaySelectorItem();
  else
    addDisplaySelectorItem();
}

void SessionNavigation::addDisplaySelectorItem() {
  if (!navigationItem(SessionNavigationItem::displaySelector))
    entries_.push_back(makeEntry(SessionNavigationItem::displaySelector));
}

void SessionNavigation::removeDisplaySelectorItem() {
  if (selected_ == SessionNavigationItem::displaySelector) {
    if (navigationItem(SessionNavigationItem::home)) {
      selected_ = SessionNavigationItem::home;
    } else {
      auto other = std::find_if(entries_.begin(), entries_.end(), [](const NavigationEntry& e) {
        return e.itemType != SessionNavigationItem::displaySelector;
      });
      if (other != entries_.end())
        selected_ = other->itemType;
    }
  }
  std::erase_if(entries_, [](const NavigationEntry& e) {
    return e.itemType == SessionNavigationItem::displaySelector;
  });
}

const NavigationEntry* SessionNavigation::navigationItem(SessionNavigationItem item) const {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const NavigationEntry& e) { return e.itemType == item; });
  return found == entries_.end() ? nullptr : &*found;
}

void SessionNavigation::selectFallback() {
  if (navigationItem(SessionNavigationItem::home))
    selected_ = SessionNavigationItem::home;
  else if (!entries_.empty())
    selected_ = entries_.front().itemType;
}

void SessionNavigation::select(SessionNavigationItem item) {
  if (!navigationItem(item)) {
    if (links_.warn)
      links_.warn("Cannot select " + std::string(caseName(item)) +
                  " - item not found in navigationItems. Falling back to .home");
    selectFallback();
    return;
  }
  selected_ = item;
  switch (item) {
    case SessionNavigationItem::home:
      for (auto& record : chatMessages_.records)
        record.viewed = true;
      unstored_ = true;
      updateBadge(SessionNavigationItem::home, 0, true);
      storeBadgeItems();
      break;
    case SessionNavigationItem::fileTransfer:
      for (auto& record : files_.records)
        record.viewed = true;
      unstored_ = true;
      updateBadge(SessionNavigationItem::fileTransfer, 0, true);
      storeBadgeItems();
      break;
    case SessionNavigationItem::displaySelector:
      break;
  }
}

void SessionNavigation::updateBadge(SessionNavigationItem item, std::size_t count, bool clear) {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const NavigationEntry& e) { return e.itemType == item; });
  if (found == entries_.end()) {
    if (links_.warn)
      links_.warn("Cannot update badge for " + std::string(caseName(item)) +
                  " - item not found in navigationItems");
    return;
  }
  if (clear || count < 1)
    found->badgeText.reset();
  else
    found->badgeText = std::to_string(count);
  if (!sessionID_ || unstored_)
    storeBadgeItems();
}

void SessionNavigation::storeBadgeItems() {
  if (!sessionID_) {
    if (links_.warn)
      links_.warn("Storage of badge item data skipped due to nil sessionID.");
    return;
  }
  if (!links_.later) {
    writeBadgeItems();
    return;
  }
  if (storeWaiting_)
    return;
  storeWaiting_ = true;
  links_.later([self = std::weak_ptr<SessionNavigation*>(self_)] {
    if (auto held = self.lock())
      (*held)->flushStore();
  });
}

void SessionNavigation::flushStore() {
  if (!storeWaiting_)
    return;
  storeWaiting_ = false;
  writeBadgeItems();
}

void SessionNavigation::writeBadgeItems() {
  if (!links_.store || !sessionID_)
    return;
  if (!chatMessages_.records.empty())
    links_.store(*sessionID_, kChatItemsKey, encodeSeenRecords(chatMessages_.records).dump());
  if (!files_.records.empty())
    links_.store(*sessionID_, kFileItemsKey, encodeSeenRecords(files_.records).dump());
  unstored_ = false;
}

}  // namespace orvanta
