#include "client/ui/dialogs/notification_view_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Presentation = AppNotification::PresentationType;
using Response = AppNotification::ResponseType;

AppNotification note(std::string id, Presentation presentation, std::string text = "q") {
  AppNotification notification;
  notification.id = std::move(id);
  notification.description = std::move(text);
  notification.presentationType = presentation;
  notification.responseType = presentation == Presentation::modal ? Response{Response::YesNoDialog{}}
                                                                  : Response{Response::BlockedFilesDialog{}};
  return notification;
}

NotificationsModel model(std::vector<AppNotification> notifications) {
  NotificationsModel result;
  result.notifications = std::move(notifications);
  return result;
}

std::vector<std::string> ids(const std::vector<AppNotification>& list) {
  std::vector<std::string> result;
  for (const auto& item : list)
    result.push_back(item.id + (item.description == "q" ? "" : ":" + item.description));
  return result;
}

TEST(NotificationViewRulesTest, TheOldestModalQuestionIsShown) {
  const auto m1 = note("M1", Presentation::modal);
  const auto m2 = note("M2", Presentation::modal);
  const auto n1 = note("N1", Presentation::nonModal);
  struct Case {
    const char* name;
    NotificationsModel model;
    std::optional<std::string> shown;
  };
  for (const Case& item : std::vector<Case>{
           {"nothing pending", model({}), std::nullopt},
           {"only non-modal", model({n1}), std::nullopt},
           {"two modal: the older", model({n1, m1, m2}), "M1"},
           {"after the older was answered", model({n1, m2}), "M2"},
       }) {
    SCOPED_TRACE(item.name);
    const auto shown = modalNotificationToShow(item.model);
    EXPECT_EQ(shown ? std::optional<std::string>(shown->id) : std::nullopt, item.shown);
  }
}

TEST(NotificationViewRulesTest, RequestListsFollowTheModelById) {
  const auto a = note("A", Presentation::nonModal);
  const auto b = note("B", Presentation::nonModal);
  const auto c = note("C", Presentation::nonModal);
  const auto aMerged = note("A", Presentation::nonModal, "merged");
  const auto modal = note("M", Presentation::modal);
  struct Case {
    const char* name;
    RequestLists current;
    NotificationsModel model;
    std::vector<std::string> requests;
    std::vector<std::string> completed;
  };
  for (const Case& item : std::vector<Case>{
           {"arrivals in order, modal left out", {}, model({modal, a, b}), {"A", "B"}, {}},
           {"a merge replaces in place", {{a, b}, {}}, model({aMerged, b}), {"A:merged", "B"}, {}},
           {"a departure completes", {{a, b}, {c}}, model({b}), {"B"}, {"C", "A"}},
           {"a departure and an arrival in one update", {{a, b}, {}}, model({b, c}), {"B", "C"}, {"A"}},
           {"everything gone", {{a, b}, {}}, model({modal}), {}, {"A", "B"}},
       }) {
    SCOPED_TRACE(item.name);
    const auto next = updateRequestLists(item.current, item.model);
    EXPECT_EQ(ids(next.requests), item.requests);
    EXPECT_EQ(ids(next.completedRequests), item.completed);
  }
}

}  // namespace
}  // namespace orvanta
