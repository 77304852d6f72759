#include "client/notifications/notifications_model.h"

#include <algorithm>
#include <set>

namespace orvanta {

std::string blockedFileKey(const BlockedFileItem& item) {
  return item.fileItem.matchKey();
}

NotificationsModel NotificationsModel::appendMergingBlockedFiles(const AppNotification& notification) const {
  NotificationsModel next = *this;
  using Blocked = AppNotification::ResponseType::BlockedFilesDialog;
  const auto newItems = notification.extraItems<BlockedFileItem>();
  if (notification.responseType.is<Blocked>() && newItems) {
    auto pending = std::find_if(next.notifications.begin(), next.notifications.end(),
                                [](const AppNotification& item) { return item.responseType.is<Blocked>(); });
    if (pending != next.notifications.end()) {
      auto merged = pending->extraItems<BlockedFileItem>().value_or(std::vector<BlockedFileItem>{});
      // Keys of what the pending list held before this merge: a newcomer listing one file twice keeps both.
      std::set<std::string> known;
      for (const auto& item : merged)
        known.insert(blockedFileKey(item));
      for (const auto& item : *newItems) {
        if (!known.contains(blockedFileKey(item)))
          merged.push_back(item);
      }
      pending->extra = AppNotification::Extra(std::move(merged));
      return next;
    }
  }
  next.notifications.push_back(notification);
  return next;
}

NotificationsModel NotificationsModel::removeNotifications(const std::string& message) const {
  NotificationsModel next = *this;
  auto match = std::find_if(next.notifications.begin(), next.notifications.end(),
                            [&](const AppNotification& item) { return item.description == message; });
  if (match == next.notifications.end())
    return next;
  const std::string id = match->id;
  std::erase_if(next.notifications, [&](const AppNotification& item) { return item.id == id; });
  return next;
}

NotificationsModel NotificationsModel::removeFileTransferNotifications() const {
  NotificationsModel next = *this;
  std::erase_if(next.notifications, [](const AppNotification& item) {
    return item.responseType.is<AppNotification::ResponseType::FileDownloadDialog>() ||
           item.responseType.is<AppNotification::ResponseType::BlockedFilesDialog>();
  });
  return next;
}

bool NotificationsModel::hasNotification(const std::string& id) const {
  return std::any_of(notifications.begin(), notifications.end(),
                     [&](const AppNotification& item) { return item.id == id; });
}

bool NotificationsModel::operator==(const NotificationsModel& other) const {
  return bypassUserPrompt == other.bypassUserPrompt &&
         std::equal(notifications.begin(), notifications.end(), other.notifications.begin(),
                    other.notifications.end(),
                    [](const AppNotification& a, const AppNotification& b) { return a.sameRecord(b); });
}

std::string NotificationsModel::stateDescription() const {
  std::string text = "[";
  for (std::size_t index = 0; index < notifications.size(); ++index) {
    if (index > 0)
      text += ", ";
    text += notifications[index].logText();
  }
  return text + "]";
}

}  // namespace orvanta
