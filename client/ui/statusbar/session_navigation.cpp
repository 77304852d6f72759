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

void merge(std::vector<SeenRecord>& records, const std::vector<std::string>& keys, bool viewed) {
  for (const auto& key : keys) {
    if (std::none_of(records.begin(), records.end(), [&](const SeenRecord& r) { return r.id == key; }))
      records.push_back({key, viewed});
  }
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

void SessionNavigation::loadInto(const char* key, std::vector<SeenRecord>& records) {
  const auto text = links_.load ? links_.load(*sessionID_, key) : std::nullopt;
  const auto stored = text ? decodeSeenRecords(*text) : std::nullopt;
  if (!stored)
    return;
  for (const auto& record : *stored) {
    auto found =
        std::find_if(records.begin(), records.end(), [&](const SeenRecord& r) { return r.id == record.id; });
    if (found != records.end())
      found->viewed = record.viewed;
    else
      records.push_back(record);
  }
  const bool chat = std::string_view(key) == kChatItemsKey;
  updateBadge(chat ? SessionNavigationItem::home : SessionNavigationItem::fileTransfer, unseen(records),
              false);
}

std::size_t SessionNavigation::unseen(const std::vector<SeenRecord>& records) {
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [](const SeenRecord& r) { return !r.viewed; }));
}

void SessionNavigation::filesChanged(const std::vector<std::string>& badgeKeys) {
  merge(files_, badgeKeys, selected_ == SessionNavigationItem::fileTransfer);
  updateBadge(SessionNavigationItem::fileTransfer, unseen(files_), false);
}

void SessionNavigation::chatChanged(const std::vector<std::string>& messageIds) {
  merge(chatMessages_, messageIds, selected_ == SessionNavigationItem::home);
  updateBadge(SessionNavigationItem::home, unseen(chatMessages_), false);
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
      for (auto& record : chatMessages_)
        record.viewed = true;
      updateBadge(SessionNavigationItem::home, 0, true);
      storeBadgeItems();
      break;
    case SessionNavigationItem::fileTransfer:
      for (auto& record : files_)
        record.viewed = true;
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
  storeBadgeItems();
}

void SessionNavigation::storeBadgeItems() {
  if (!sessionID_) {
    if (links_.warn)
      links_.warn("Storage of badge item data skipped due to nil sessionID.");
    return;
  }
  if (!links_.store)
    return;
  if (!chatMessages_.empty())
    links_.store(*sessionID_, kChatItemsKey, encodeSeenRecords(chatMessages_).dump());
  if (!files_.empty())
    links_.store(*sessionID_, kFileItemsKey, encodeSeenRecords(files_).dump());
}

}  // namespace orvanta
