// Announcements on a real session bus: spoken first, then shown as a desktop notice through the notification
// server (a stand-in owning org.freedesktop.Notifications on the test's own bus); disposal clears the notices
// still shown.

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/ui/dialogs/desktop_notification_center.h"
#include "client/ui/dialogs/the_accessibility_service.h"
#include "client/ui/foundation/accessibility_announcer.h"
#include "platform/ipc/bus.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::ipc::BusValue;
using platform::ipc::IncomingCall;
using platform::ipc::MethodResult;

// What reached the user, in order: "speak <text>", "notify <title>: <body>", "close <id>".
class Journal {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool waitForSize(std::size_t size) const {
    return test::eventually([&] { return lines().size() >= size; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class JournalAnnouncer final : public AccessibilityAnnouncer {
 public:
  explicit JournalAnnouncer(Journal& journal) : journal_(journal) {}
  void announce(const std::string& text) override { journal_.add("speak " + text); }

 private:
  Journal& journal_;
};

// The desktop's notification server, as far as this program talks to it.
class StandInNotificationServer {
 public:
  explicit StandInNotificationServer(Journal& journal)
      : journal_(journal), bus_(platform::ipc::openSessionBus().value_or(nullptr)) {
    if (!bus_ || !bus_->requestName(DesktopNotificationCenter::kService))
      return;
    object_ = bus_->exportObject(DesktopNotificationCenter::kPath, DesktopNotificationCenter::kInterface,
                                 [this](const IncomingCall& call) { return handle(call); });
  }
  bool ready() const { return object_ != nullptr; }

  // The user dismissed a notice.
  void dismiss(std::uint32_t id) {
    bus_->emitSignal(DesktopNotificationCenter::kPath, DesktopNotificationCenter::kInterface,
                     "NotificationClosed", {BusValue::uint32(id), BusValue::uint32(2)});
  }

 private:
  MethodResult handle(const IncomingCall& call) {
    if (call.member == "Notify" && call.arguments.size() == 8) {
      const std::uint32_t id = ++next_;
      journal_.add("notify " + call.arguments[3].asText() + ": " + call.arguments[4].asText());
      return MethodResult{{}, {}, {BusValue::uint32(id)}};
    }
    if (call.member == "CloseNotification" && call.arguments.size() == 1) {
      const auto id = static_cast<std::uint32_t>(call.arguments[0].asUnsigned());
      journal_.add("close " + std::to_string(id));
      bus_->emitSignal(DesktopNotificationCenter::kPath, DesktopNotificationCenter::kInterface,
                       "NotificationClosed", {BusValue::uint32(id), BusValue::uint32(3)});
      return MethodResult{};
    }
    return MethodResult::failure(platform::ipc::kErrorUnknownMethod, call.member);
  }

  Journal& journal_;
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::unique_ptr<platform::ipc::BusRegistration> object_;
  std::uint32_t next_ = 0;
};

class AccessibilityNotificationsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ready()) << "no session bus: run under dbus-run-session"; }

  TheAccessibilityService::Options options(std::optional<std::string> appName = "Orvanta") {
    TheAccessibilityService::Options result;
    result.screenReaderOverride = false;
    result.announcer = std::make_shared<JournalAnnouncer>(journal_);
    result.mainQueue = &queue_;
    result.notifications = center_;
    result.appName = [appName] { return appName; };
    return result;
  }

  std::vector<std::uint32_t> shown() {
    std::vector<std::uint32_t> ids;
    center_->deliveredNotifications(
        [&](std::vector<std::uint32_t> delivered) { ids = std::move(delivered); });
    return ids;
  }

  Journal journal_;
  StandInNotificationServer server_{journal_};
  ManualMainQueue queue_;
  std::shared_ptr<DesktopNotificationCenter> center_ =
      std::make_shared<DesktopNotificationCenter>(platform::ipc::openSessionBus().value_or(nullptr),
                                                  "Orvanta");
};

TEST_F(AccessibilityNotificationsTest, BothSpeaksFirstThenShowsOneNoticeOnTheMainQueue) {
  TheAccessibilityService service(options());
  service.announce("Agent joined", AnnouncementKind::both);
  EXPECT_TRUE(journal_.lines().empty());  // nothing before the main queue runs
  queue_.runPending();
  ASSERT_TRUE(journal_.waitForSize(2));
  EXPECT_EQ(journal_.lines(),
            (std::vector<std::string>{"speak Agent joined", "notify Orvanta: Agent joined"}));
}

TEST_F(AccessibilityNotificationsTest, EachKindReachesItsOwnChannels) {
  struct Case {
    const char* name;
    AnnouncementKind kind;
    std::optional<std::string> appName;
    std::vector<std::string> expected;
  };
  for (const Case& item : std::vector<Case>{
           {"spoken only", AnnouncementKind::voiceOver, "Orvanta", {"speak hello"}},
           {"shown only, branded title",
            AnnouncementKind::userNotification,
            "Brand",
            {"notify Brand: hello"}},
           {"no name: the product's", AnnouncementKind::userNotification, "", {"notify Orvanta: hello"}},
           {"unknown kind", static_cast<AnnouncementKind>(7), "Orvanta", {}},
       }) {
    SCOPED_TRACE(item.name);
    const std::size_t before = journal_.lines().size();
    TheAccessibilityService service(options(item.appName));
    service.announce("hello", item.kind);
    queue_.runPending();
    // A marker notice from outside the service: everything the service sent arrives before it.
    center_->add("marker", "end");
    ASSERT_TRUE(journal_.waitForSize(before + item.expected.size() + 1));
    const auto lines = journal_.lines();
    std::vector<std::string> sent(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end() - 1);
    EXPECT_EQ(sent, item.expected);
    EXPECT_EQ(lines.back(), "notify marker: end");
  }
}

TEST_F(AccessibilityNotificationsTest, TwoNoticesOfOneTextGetTwoIdsAndDisposalClosesOnlyThoseStillShown) {
  TheAccessibilityService service(options());
  service.announce("typing", AnnouncementKind::userNotification);
  service.announce("typing", AnnouncementKind::userNotification);
  service.announce("typing", AnnouncementKind::userNotification);
  queue_.runPending();
  ASSERT_TRUE(journal_.waitForSize(3));
  ASSERT_TRUE(test::eventually([&] { return shown().size() >= 3; }, std::chrono::seconds(5)));
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_EQ(shown(), (std::vector<std::uint32_t>{1, 2, 3}));

  // Another program on the bus claiming the notices closed is not believed.
  auto impostor = platform::ipc::openSessionBus().value_or(nullptr);
  ASSERT_TRUE(impostor);
  impostor->emitSignal(DesktopNotificationCenter::kPath, DesktopNotificationCenter::kInterface,
                       "NotificationClosed", {BusValue::uint32(1), BusValue::uint32(2)});
  server_.dismiss(2);
  ASSERT_TRUE(test::eventually([&] { return shown().size() == 2; }, std::chrono::seconds(5)));

  // The clean-up goes to the log only: the terminal of a person who started the client stays quiet.
  test::LogCapture log;
  testing::internal::CaptureStdout();
  service.dispose();
  EXPECT_TRUE(log.waitFor("Accessibility Service", "Removing 2 stale delivered notifications."));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(journal_.waitForSize(5));
  const auto lines = journal_.lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"close 1", "close 3"}));
  EXPECT_TRUE(shown().empty());
}

TEST_F(AccessibilityNotificationsTest, DisposalWithNothingShownLogsZeroPrintsNothingAndClosesNothing) {
  TheAccessibilityService service(options());
  test::LogCapture log;
  testing::internal::CaptureStdout();
  service.dispose();
  EXPECT_TRUE(log.waitFor("Accessibility Service", "Found 0 delivered notifications still shown"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(journal_.lines().empty());
}

}  // namespace
}  // namespace orvanta
