#include "client/ui/foundation/request_window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/manual_main_queue.h"
#include "client/ui/foundation/fake_window_system.h"

namespace orvanta {
namespace {

using Dialog = RequestNotification::Dialog;
using Type = RequestNotification::NotificationType;

// Opens windows in the fake window system and records what it was asked.
class FakeHost final : public RequestWindowHost {
 public:
  explicit FakeHost(FakeWindowSystem& windows) : windows_(windows) {}
  WindowId open(const RequestNotification& notification, const RequestView&, SizeF size) override {
    log.push_back("open " + notification.id);
    return windows_.add({"", {0, 0, size.width, size.height + grownBy}});
  }
  // How much taller than asked the host makes its windows (content taller than the usual size).
  double grownBy = 0;
  void close(WindowId window) override { log.push_back("close " + std::to_string(window)); }
  std::vector<std::string> log;

 private:
  FakeWindowSystem& windows_;
};

class RequestWindowManagerTest : public testing::Test {
 protected:
  FakeWindowSystem windows_;
  ManualMainQueue queue_;
  WindowUtility utility_{{windows_, queue_, [] { return std::optional<std::string>("Orvanta"); },
                          [this] { return requestWindows_.newest(); }}};
  RequestWindows requestWindows_{utility_};
  FakeHost host_{windows_};
  std::vector<RequestAnswer> sent_;
  RequestWindowManager manager_{requestWindows_, host_,
                                [this](const RequestAnswer& a) { sent_.push_back(a); },
                                [](const std::string& key) { return "T:" + key; }};
};

TEST_F(RequestWindowManagerTest, OneWindowPerRequestOffsetFromTheCentre) {
  windows_.add({"Orvanta", {100, 200, 800, 600}});
  const std::vector<RequestNotification> requests = {{"a", Type::kInformation, Dialog::kYesNo},
                                                     {"b", Type::kInformation, Dialog::kCertWarning}};
  manager_.handleRequests(requests);
  manager_.handleRequests(requests);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"open a", "open b"}));
  // Centred at (260, 320), then 20 right and 20 down.
  EXPECT_EQ(windows_.frame(2), (RectF{280, 300, 480, 360}));
  EXPECT_EQ(requestWindows_.newest(), 3u);
  EXPECT_TRUE(windows_.active);
}

// A window the host made taller for its content is centred at its own height, not at the usual one.
TEST_F(RequestWindowManagerTest, AWindowGrownForItsContentIsCentredAtItsOwnSize) {
  windows_.add({"Orvanta", {100, 200, 800, 600}});
  host_.grownBy = 200;
  manager_.handleRequests({{"files", Type::kInformation, Dialog::kBlockedFiles}});
  // Centred at (260, 220), then 20 right and 20 down.
  EXPECT_EQ(windows_.frame(2), (RectF{280, 200, 480, 560}));
}

TEST_F(RequestWindowManagerTest, BlockedFilesAreRebuiltAtEveryPublication) {
  const std::vector<RequestNotification> requests = {{"a", Type::kInformation, Dialog::kYesNo},
                                                     {"files", Type::kInformation, Dialog::kBlockedFiles}};
  manager_.handleRequests(requests);
  manager_.handleRequests(requests);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"open a", "open files", "close 2", "open files"}));
  EXPECT_TRUE(manager_.hasWindow("a"));
}

TEST_F(RequestWindowManagerTest, AnswersCloseThenSendAndCompletionsClose) {
  manager_.handleRequests({{"download", Type::kInformation, Dialog::kFileDownload},
                           {"other", Type::kInformation, Dialog::kYesNo}});
  const RequestAnswer answer{RequestAnswer::Kind::kFileDownload, true, false, "download"};
  manager_.answer(answer);
  EXPECT_EQ(host_.log.back(), "close 1");
  EXPECT_EQ(sent_, (std::vector<RequestAnswer>{answer}));
  EXPECT_EQ(requestWindows_.newest(), 2u);

  // Completed after its answer: nothing left to close.
  manager_.handleCompletedRequests({{"download", Type::kInformation, Dialog::kFileDownload}});
  EXPECT_EQ(host_.log.size(), 3u);
  manager_.handleCompletedRequests({{"other", Type::kInformation, Dialog::kYesNo}});
  EXPECT_EQ(host_.log.back(), "close 2");
  EXPECT_FALSE(requestWindows_.hasOpenWindows());
}

// The questions that must not stay hidden behind other programs bring the main window forward and their own
// window above it; the others put only their own window in front. A program without a window in the task
// bar (the accessory policy of the hidden copy) raises no main window.
TEST_F(RequestWindowManagerTest, QuestionsThatMustNotStayHiddenBringTheMainWindowForward) {
  const WindowId main = windows_.add({"Orvanta", {100, 200, 800, 600}});
  const std::vector<std::string> own{"request"};
  const std::vector<std::string> revealed{"request", "main", "request", "request"};
  struct Case {
    Dialog dialog;
    Type type;
    ActivationPolicy policy;
    std::vector<std::string> fronts;
  };
  const Case cases[] = {
      {Dialog::kCertWarning, Type::kInformation, ActivationPolicy::kRegular, revealed},
      {Dialog::kFileDownload, Type::kInformation, ActivationPolicy::kRegular, revealed},
      {Dialog::kBlockedFiles, Type::kInformation, ActivationPolicy::kRegular, revealed},
      {Dialog::kRemoveExistingApps, Type::kInformation, ActivationPolicy::kRegular, revealed},
      {Dialog::kYesNo, Type::kInformation, ActivationPolicy::kRegular, own},
      {Dialog::kPermissionRequest, Type::kRequestRemoteControl, ActivationPolicy::kRegular, own},
      {Dialog::kFileDownload, Type::kInformation, ActivationPolicy::kAccessory, own},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string id = "q" + std::to_string(index++);
    windows_.setActivationPolicy(c.policy);
    windows_.journal().clear();
    manager_.handleRequests({{id, c.type, c.dialog}});
    std::vector<std::string> fronts;
    for (const std::string& entry : windows_.journal()) {
      if (entry.starts_with("front "))
        fronts.push_back(entry == "front " + std::to_string(main) ? "main" : "request");
    }
    EXPECT_EQ(fronts, c.fronts) << id;
    manager_.handleCompletedRequests({{id, c.type, c.dialog}});
  }
}

// A question that brings the main window forward leaves the questions already open above it too (a permission
// request stayed buried under the main window when a refused file came after it).
TEST_F(RequestWindowManagerTest, BringingTheMainWindowForwardKeepsEveryOpenQuestionAboveIt) {
  const WindowId main = windows_.add({"Orvanta", {100, 200, 800, 600}});
  windows_.setActivationPolicy(ActivationPolicy::kRegular);
  manager_.handleRequests({{"control", Type::kRequestRemoteControl, Dialog::kPermissionRequest}});
  const auto first = requestWindows_.newest();
  ASSERT_TRUE(first.has_value());
  windows_.journal().clear();
  manager_.handleRequests({{"refused", Type::kInformation, Dialog::kBlockedFiles}});
  const auto second = requestWindows_.newest();
  ASSERT_TRUE(second.has_value());
  // After the main window's last turn in front, each question came in front again, the newest last.
  const std::vector<std::string>& journal = windows_.journal();
  const auto mainFront = std::find(journal.rbegin(), journal.rend(), "front " + std::to_string(main)).base();
  ASSERT_NE(mainFront, journal.begin()) << "the main window never came forward";
  std::vector<std::string> after;
  for (auto entry = mainFront; entry != journal.end(); ++entry)
    if (entry->starts_with("front "))
      after.push_back(*entry);
  ASSERT_FALSE(after.empty());
  EXPECT_NE(std::find(after.begin(), after.end(), "front " + std::to_string(*first)), after.end());
  EXPECT_EQ(after.back(), "front " + std::to_string(*second));
}

TEST_F(RequestWindowManagerTest, RequestViews) {
  const auto view = [this](Dialog dialog, Type type = Type::kInformation,
                           std::optional<std::string> requestor = std::nullopt) {
    return manager_.makeRequestView({"x", type, dialog, requestor});
  };
  EXPECT_EQ(view(Dialog::kEndSession).dialog, std::nullopt);
  EXPECT_EQ(view(Dialog::kOkOnly).dialog, std::nullopt);
  EXPECT_EQ(view(Dialog::kProxyUserPasswordPrompt).dialog, std::nullopt);
  EXPECT_TRUE(view(Dialog::kYesNo).defaultYes);
  // The default key answers "No" where "Yes" would trust a certificate or delete installed copies.
  EXPECT_FALSE(view(Dialog::kCertWarning).defaultYes);
  EXPECT_FALSE(view(Dialog::kRemoveExistingApps).defaultYes);
  EXPECT_EQ(view(Dialog::kCertWarning).fixedWidth, 480);
  EXPECT_TRUE(view(Dialog::kFileDownload).dialogBorder);
  EXPECT_FALSE(view(Dialog::kBlockedFiles).dialogBorder);

  const RequestView anonymous = view(Dialog::kPermissionRequest, Type::kRequestLaserPointer);
  EXPECT_EQ(anonymous.alertType, RequestView::AlertType::kLaserPointer);
  EXPECT_EQ(anonymous.userName, "T:Agent");
  const RequestView named = view(Dialog::kPermissionRequest, Type::kRequestPrivacyCurtain, "Dana");
  EXPECT_EQ(named.alertType, RequestView::AlertType::kPrivacyCurtain);
  EXPECT_EQ(named.userName, "Dana");
  EXPECT_EQ(view(Dialog::kPermissionRequest, Type::kRequestRemoteControl).alertType,
            RequestView::AlertType::kRemoteControl);
  EXPECT_EQ(view(Dialog::kPermissionRequest, Type::kError).alertType, RequestView::AlertType::kUnknown);
}

}  // namespace
}  // namespace orvanta
