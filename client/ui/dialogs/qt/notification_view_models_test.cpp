#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/registry/the_services.h"
#include "client/notifications/notifications_controller.h"
#include "client/ui/dialogs/qt/dialogs_qt_test_support.h"
#include "client/ui/dialogs/qt/notifications_view_model.h"
#include "client/ui/dialogs/qt/request_windows_binding.h"
#include "client/ui/foundation/fake_window_system.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using External = NotificationsExternalEvent;
using User = NotificationsUserEvent;

using test::Answers;
using test::processEventsUntil;
using test::Registry;

QCoreApplication& application() {
  return test::dialogsQtTestApplication();
}

class NotificationViewModelsTest : public testing::Test {
 protected:
  void SetUp() override { application(); }
  Registry registry_;
  Answers answers_;
};

TEST_F(NotificationViewModelsTest, TheMainWindowShowsTheOldestModalQuestionAndItsAnswerReachesTheSender) {
  NotificationsViewModel viewModel(registry_.services);
  registry_.ask(External{External::RequestPermission{
      "Tech", "may I?", NotificationPermissionRequestType::remoteControl, [](bool, bool) {}}});
  registry_.ask(
      External{External::ConfirmYesNo{"first?", AppNotification::NotificationType::information, true, "",
                                      [this](bool yes) { answers_.add(yes ? "first yes" : "first no"); }}});
  registry_.ask(
      External{External::ConfirmYesNo{"second?", AppNotification::NotificationType::information, true, "",
                                      [this](bool yes) { answers_.add(yes ? "second yes" : "second no"); }}});
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.dataModel().notifications.size() == 3; }));
  ASSERT_TRUE(viewModel.hasNotification());
  EXPECT_EQ(viewModel.newNotification()->description, "first?");

  int signals = 0;
  QObject::connect(&viewModel, &NotificationsViewModel::hasNotificationChanged, [&] { ++signals; });
  viewModel.answer(User{User::AcknowledgeYesNo{false, *viewModel.newNotification()}});
  EXPECT_FALSE(viewModel.hasNotification());  // until the loop publishes again
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.dataModel().notifications.size() == 2; }));
  ASSERT_TRUE(viewModel.hasNotification());
  EXPECT_EQ(viewModel.newNotification()->description, "second?");
  EXPECT_GE(signals, 2);
  // The loop publishes its model before it runs the answer's effect.
  ASSERT_TRUE(processEventsUntil([&] { return !answers_.get().empty(); }));
  EXPECT_EQ(answers_.get(), std::vector<std::string>{"first no"});
}

class FakeHost final : public RequestWindowHost {
 public:
  explicit FakeHost(FakeWindowSystem& windows) : windows_(windows) {}
  WindowId open(const RequestNotification& notification, const RequestView&, SizeF size) override {
    log.push_back("open " + notification.id);
    return windows_.add({"", {0, 0, size.width, size.height}});
  }
  void close(WindowId window) override { log.push_back("close " + std::to_string(window)); }
  std::vector<std::string> log;

 private:
  FakeWindowSystem& windows_;
};

TEST_F(NotificationViewModelsTest, EachNonModalQuestionGetsAWindowThatClosesWhenAnsweredOrWithdrawn) {
  FakeWindowSystem windows;
  ManualMainQueue queue;
  WindowUtility utility({windows, queue, [] { return std::optional<std::string>("Orvanta"); }, nullptr});
  RequestWindows requestWindows(utility);
  FakeHost host(windows);
  RequestWindowsBinding binding(registry_.services, requestWindows, host, nullptr);

  registry_.ask(External{External::RequestPermission{
      "Tech", "may I?", NotificationPermissionRequestType::remoteControl, [this](bool allow, bool always) {
        answers_.add(std::string("rc ") + (allow ? "allow" : "deny") + (always ? " always" : ""));
      }}});
  registry_.ask(
      External{External::RequestPermission{"Tech", "point?", NotificationPermissionRequestType::laserPointer,
                                           [this](bool, bool) { answers_.add("lp answered"); }}});
  registry_.ask(External{External::ConfirmYesNo{"modal?", AppNotification::NotificationType::information,
                                                true, "", [](bool) {}}});
  ASSERT_TRUE(processEventsUntil([&] { return binding.viewModel().requests().size() == 2; }));
  ASSERT_EQ(host.log.size(), 2u);  // the modal question gets no window
  const auto rc = binding.viewModel().requests()[0];
  const auto lp = binding.viewModel().requests()[1];
  EXPECT_TRUE(binding.manager().hasWindow(rc.id));

  binding.answer({RequestAnswer::Kind::kPermissionRequest, true, true, rc.id});
  EXPECT_FALSE(binding.manager().hasWindow(rc.id));  // closed before the answer leaves
  ASSERT_TRUE(processEventsUntil([&] { return binding.viewModel().completedRequests().size() == 1; }));
  ASSERT_TRUE(processEventsUntil([&] { return !answers_.get().empty(); }));
  EXPECT_EQ(answers_.get(), std::vector<std::string>{"rc allow always"});

  registry_.ask(External{External::CancelAllRequests{NotificationPermissionRequestType::laserPointer}});
  ASSERT_TRUE(processEventsUntil([&] { return binding.viewModel().completedRequests().size() == 2; }));
  EXPECT_FALSE(binding.manager().hasWindow(lp.id));
  EXPECT_TRUE(binding.viewModel().requests().empty());
  EXPECT_EQ(host.log, (std::vector<std::string>{"open " + rc.id, "open " + lp.id, "close 1", "close 2"}));
  EXPECT_EQ(answers_.get(), std::vector<std::string>{"rc allow always"});  // a withdrawal answers nothing
}

}  // namespace
}  // namespace orvanta
