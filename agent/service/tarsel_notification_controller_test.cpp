#include "agent/service/tarsel_notification_controller.h"

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "tests/support/eventually.h"
#include "tests/support/reducer_table.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using Controller = TarselNotificationController;
using Case = orvanta::test::ReducerCase<TarselNotificationModel, Controller::Event, TarselNotificationEffect>;
using User = TarselNotificationUserEvent;
using External = TarselNotificationExternalEvent;

Toast toast(std::string message, ToastNotificationDuration duration, bool autodismiss) {
  return std::make_shared<const ToastNotification>(
      ToastNotification{std::move(message), duration, autodismiss});
}

TarselNotificationEffect dismissLater(const Toast& t) {
  return {TarselNotificationEffect::DismissDelayed{t}};
}

TEST(TarselNotificationReducerTest, ShowDismissAndDelayedDismissal) {
  const auto shortOne = toast("saved", ToastNotificationDuration::shortDuration, true);
  const auto kept = toast("saved", ToastNotificationDuration::longDuration, false);
  const TarselNotificationModel empty;
  const TarselNotificationModel one{{shortOne}};
  const TarselNotificationModel both{{shortOne, kept}};
  orvanta::test::expectReducerTable(
      &Controller::reduce,
      std::vector<Case>{
          {"an auto-dismissing toast asks for its dismissal",
           empty,
           User{User::Show{shortOne}},
           one,
           {dismissLater(shortOne)}},
          {"a kept toast asks for nothing", one, External{External::Show{kept}}, both, {}},
          {"the same object twice is listed twice",
           one,
           User{User::Show{shortOne}},
           TarselNotificationModel{{shortOne, shortOne}},
           {dismissLater(shortOne)}},
          {"dismiss removes that object",
           both,
           User{User::Dismiss{shortOne}},
           TarselNotificationModel{{kept}},
           {}},
          {"another object with the same message stays",
           one,
           External{External::Dismiss{toast("saved", ToastNotificationDuration::shortDuration, true)}},
           one,
           {}},
          {"a delayed dismissal changes nothing now",
           one,
           User{User::DismissDelayed{shortOne}},
           one,
           {dismissLater(shortOne)}},
          {"a toast already gone", empty, User{User::Dismiss{shortOne}}, empty, {}},
      });
  EXPECT_EQ(both.stateDescription(), "Notification: 2");
  EXPECT_EQ(toastNotificationDuration(2), ToastNotificationDuration::shortDuration);
  EXPECT_EQ(toastNotificationDuration(4), ToastNotificationDuration::longDuration);
  EXPECT_EQ(toastNotificationDuration(3), std::nullopt);
}

TEST(TarselNotificationControllerTest, ToastsLeaveAfterTheirDurationsInOrder) {
  auto scheduler = std::make_shared<orvanta::ManualScheduler>();
  auto controller = orvanta::makeController<Controller>(scheduler);
  auto handler = controller->typedUserEventHandler();
  const auto first = toast("one", ToastNotificationDuration::shortDuration, true);
  const auto second = toast("two", ToastNotificationDuration::longDuration, true);
  const auto third = toast("three", ToastNotificationDuration::shortDuration, false);
  for (const auto& t : {first, second, third})
    handler->handle(User{User::Show{t}});
  EXPECT_EQ(controller->model().notifications, (std::vector<Toast>{first, second, third}));

  scheduler->advance(1999ms);
  EXPECT_EQ(controller->model().notifications.size(), 3u);
  scheduler->advance(1ms);
  EXPECT_EQ(controller->model().notifications, (std::vector<Toast>{second, third}));
  scheduler->advance(2s);
  EXPECT_EQ(controller->model().notifications, (std::vector<Toast>{third}));
  scheduler->advance(1h);
  EXPECT_EQ(controller->model().notifications, (std::vector<Toast>{third}));
  controller->stop();
  // A dismissal still waiting after the loop is gone does nothing.
  handler.reset();
}

}  // namespace
}  // namespace tarsel
