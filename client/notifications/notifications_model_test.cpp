#include "client/notifications/notifications_model.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Response = AppNotification::ResponseType;
using Clock = AppNotification::Clock;

AppNotification note(std::string id,
                     std::string text,
                     Response response = Response{Response::OkOnlyDialog{}}) {
  AppNotification notification;
  notification.id = std::move(id);
  notification.description = std::move(text);
  notification.responseType = std::move(response);
  notification.created = Clock::time_point(std::chrono::seconds(1700000000));
  return notification;
}

BlockedFileItem blocked(std::string id, std::string name, double date) {
  BlockedFileItem item;
  item.id = std::move(id);
  item.fileItem.id = item.id + "-file";
  item.fileItem.name = std::move(name);
  item.fileItem.date = date;
  return item;
}

AppNotification blockedList(std::string id, std::vector<BlockedFileItem> items, int* calls = nullptr) {
  auto notification = note(std::move(id), "skipped", Response{Response::BlockedFilesDialog{[calls] {
                             if (calls)
                               ++*calls;
                           }}});
  notification.presentationType = AppNotification::PresentationType::nonModal;
  notification.extra = AppNotification::Extra(std::move(items));
  return notification;
}

std::vector<std::string> ids(const NotificationsModel& model) {
  std::vector<std::string> result;
  for (const auto& item : model.notifications)
    result.push_back(item.id);
  return result;
}

TEST(AppNotificationTest, EqualityIgnoresIdsItemsCallbacksAndOptions) {
  auto a = note("A", "text", Response{Response::YesNoDialog{[](bool) {}, true, "label"}});
  auto b = note("B", "text", Response{Response::YesNoDialog{{}, false, ""}});
  b.extra = AppNotification::Extra(std::vector<FileItem>{FileItem{}});
  b.presentationType = AppNotification::PresentationType::nonModal;
  b.requestor = "Tech";
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a.sameRecord(b));

  struct Case {
    const char* name;
    std::function<void(AppNotification&)> change;
  };
  for (const Case& item : std::vector<Case>{
           {"text", [](AppNotification& n) { n.description = "other"; }},
           {"type",
            [](AppNotification& n) { n.notificationType = AppNotification::NotificationType::error; }},
           {"dialog kind",
            [](AppNotification& n) { n.responseType = Response{Response::EndSessionDialog{}}; }},
           {"creation", [](AppNotification& n) { n.created += std::chrono::milliseconds(1); }},
       }) {
    SCOPED_TRACE(item.name);
    auto changed = a;
    item.change(changed);
    EXPECT_NE(a, changed);
  }
}

TEST(AppNotificationTest, ExtraItemsAnswersOnlyForTheirOwnType) {
  auto list = blockedList("A", {blocked("1", "a.exe", 10)});
  ASSERT_TRUE(list.extraItems<BlockedFileItem>().has_value());
  EXPECT_EQ(list.extraItems<BlockedFileItem>()->size(), 1u);
  EXPECT_FALSE(list.extraItems<FileItem>().has_value());  // absent, not empty
  EXPECT_FALSE(note("B", "x").extraItems<BlockedFileItem>().has_value());
  auto empty = note("C", "x");
  empty.extra = AppNotification::Extra(std::vector<FileItem>{});
  ASSERT_TRUE(empty.extraItems<FileItem>().has_value());
  EXPECT_TRUE(empty.extraItems<FileItem>()->empty());
}

TEST(NotificationsModelTest, BlockedFilesMergeIntoThePendingListByNameAndSecond) {
  int firstCalls = 0;
  int secondCalls = 0;
  NotificationsModel model;
  model.notifications = {note("Q", "question"),
                         blockedList("B1", {blocked("1", "a.exe", 100.2)}, &firstCalls)};
  // a.exe at the same second is already listed; b.sh is new and listed twice in the newcomer (both kept).
  auto newcomer =
      blockedList("B2", {blocked("2", "a.exe", 100.9), blocked("3", "b.sh", 100), blocked("4", "b.sh", 100)},
                  &secondCalls);

  const auto next = model.appendMergingBlockedFiles(newcomer);

  EXPECT_EQ(ids(next), (std::vector<std::string>{"Q", "B1"}));
  const auto items = next.notifications[1].extraItems<BlockedFileItem>();
  ASSERT_TRUE(items);
  std::vector<std::string> itemIds;
  for (const auto& item : *items)
    itemIds.push_back(item.id);
  EXPECT_EQ(itemIds, (std::vector<std::string>{"1", "3", "4"}));
  EXPECT_EQ(next.notifications[1].description, "skipped");
  // The kept record's callback is the first one's.
  std::get<Response::BlockedFilesDialog>(next.notifications[1].responseType.value).callback();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_NE(next, model);  // a merged list is a change to publish
}

TEST(NotificationsModelTest, AppendsWhatDoesNotMerge) {
  NotificationsModel withList;
  withList.notifications = {blockedList("B1", {blocked("1", "a.exe", 1)})};
  auto noItems = blockedList("B2", {});
  noItems.extra.reset();
  auto otherItems = blockedList("B3", {});
  otherItems.extra = AppNotification::Extra(std::vector<FileItem>{FileItem{}});

  struct Case {
    const char* name;
    NotificationsModel model;
    AppNotification added;
    std::vector<std::string> expected;
  };
  for (const Case& item : std::vector<Case>{
           {"no items", withList, noItems, {"B1", "B2"}},
           {"items of another type", withList, otherItems, {"B1", "B3"}},
           {"no pending list", NotificationsModel{}, blockedList("B4", {blocked("2", "b", 1)}), {"B4"}},
           {"another dialog", withList, note("Q", "q"), {"B1", "Q"}},
       }) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(ids(item.model.appendMergingBlockedFiles(item.added)), item.expected);
  }
}

TEST(NotificationsModelTest, RemovalsKeepEverythingElseInOrder) {
  NotificationsModel model;
  model.bypassUserPrompt = true;
  model.notifications = {
      note("A", "same"),
      note("P", "permission", Response{Response::PermissionRequestDialog{}}),
      note("D", "download", Response{Response::FileDownloadDialog{}}),
      note("B", "same"),
      note("X", "proxy", Response{Response::ProxyUserPasswordPromptDialog{}}),
      blockedList("L", {}),
  };
  struct Case {
    const char* name;
    NotificationsModel next;
    std::vector<std::string> expected;
  };
  for (const Case& item : std::vector<Case>{
           {"by text takes the older", model.removeNotifications("same"), {"P", "D", "B", "X", "L"}},
           {"by unknown text", model.removeNotifications("none"), {"A", "P", "D", "B", "X", "L"}},
           {"file transfer", model.removeFileTransferNotifications(), {"A", "P", "B", "X"}},
       }) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(ids(item.next), item.expected);
    EXPECT_TRUE(item.next.bypassUserPrompt);
  }
}

}  // namespace
}  // namespace orvanta
