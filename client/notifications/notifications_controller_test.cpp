#include "client/notifications/notifications_controller.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using External = NotificationsExternalEvent;
using User = NotificationsUserEvent;

std::shared_ptr<NotificationsController> makeLoop() {
  int counter = 0;
  return makeController<NotificationsController>(NotificationsController::Options{
      .newId = [counter]() mutable { return "N" + std::to_string(++counter); },
  });
}

TEST(NotificationsControllerTest, AnAnswerReachesTheCallbackOnceOnTheLoopsThread) {
  test::LogCapture capture;
  auto loop = makeLoop();
  std::mutex mutex;
  std::vector<bool> answers;
  bool onLoopThread = false;
  loop->dispatchEvent(
      External{External::ConfirmYesNo{"retry?", AppNotification::NotificationType::information, true, "",
                                      [&, weak = std::weak_ptr(loop)](bool yes) {
                                        std::lock_guard lock(mutex);
                                        answers.push_back(yes);
                                        if (auto self = weak.lock())
                                          onLoopThread = self->dispatchQueue().isCurrent();
                                      }}});
  ASSERT_TRUE(test::eventually([&] { return loop->model().notifications.size() == 1; }));
  const AppNotification shown = loop->model().notifications[0];
  EXPECT_EQ(shown.id, "N1");

  loop->dispatchEventSync(User{User::AcknowledgeYesNo{false, shown}});
  loop->dispatchEventSync(User{User::AcknowledgeYesNo{true, shown}});  // a late second answer

  EXPECT_TRUE(loop->model().notifications.empty());
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(onLoopThread);
  }
  EXPECT_TRUE(capture.waitFor("Notifications Controller", "notification: retry? Response(Y/N): No"));
  EXPECT_TRUE(capture.waitFor("Notifications Controller",
                              "answer for a notification that is no longer pending dropped, id: N1"));
  loop->stop();
}

TEST(NotificationsControllerTest, AfterShutdownAQuestionIsAnsweredAtOnceAndNeverShown) {
  auto loop = makeLoop();
  std::atomic<int> ended{0};
  loop->dispatchEventSync(External{External::Shutdown{}});
  loop->dispatchEventSync(
      External{External::ConfirmEndSession{"end?", AppNotification::NotificationType::information, false,
                                           [&](bool end) { ended += end ? 1 : 100; }}});
  EXPECT_EQ(ended.load(), 1);
  EXPECT_TRUE(loop->model().notifications.empty());
  EXPECT_TRUE(loop->model().bypassUserPrompt);
  loop->stop();
}

}  // namespace
}  // namespace orvanta
