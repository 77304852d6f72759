#include "client/ui/filetransfer/file_transfer_attention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

class RecordingNotifications final : public UserNotificationCenter {
 public:
  void add(const std::string& title, const std::string& body) override {
    added.push_back(title + "|" + body);
  }
  void deliveredNotifications(std::function<void(std::vector<std::uint32_t>)> completion) override {
    completion({});
  }
  void removeDeliveredNotifications(const std::vector<std::uint32_t>&) override {}
  std::vector<std::string> added;
};

TEST(FileTransferAttentionTest, TheProgramInTheBackgroundNotifiesAndTheRightWindowComesForward) {
  constexpr WindowId kMain = 1;
  constexpr WindowId kFiles = 2;
  struct Case {
    const char* what;
    bool active;
    bool filesWindowShown;
    bool hasMain;
    ApplicationModel::UIState ui;
    bool mainVisible;
    bool mainMiniaturized;
    std::vector<std::string> actions;
  } cases[] = {
      {"active, files window open: only that window",
       true,
       true,
       true,
       ApplicationModel::UIState::visibile,
       true,
       false,
       {"front 2"}},
      {"background, files window open",
       false,
       true,
       true,
       ApplicationModel::UIState::visibile,
       true,
       false,
       {"notice <FilesReceivedTitle>|<FilesReceivedMessage>", "urgent", "front 2"}},
      {"main window hidden is shown",
       true,
       false,
       true,
       ApplicationModel::UIState::visibile,
       false,
       false,
       {"front 1", "show 1"}},
      {"main window miniaturised is shown",
       true,
       false,
       true,
       ApplicationModel::UIState::visibile,
       true,
       true,
       {"front 1", "show 1"}},
      {"main window already in view stays",
       true,
       false,
       true,
       ApplicationModel::UIState::visibile,
       true,
       false,
       {}},
      {"a run without windows shows none",
       false,
       false,
       true,
       ApplicationModel::UIState::hidden,
       false,
       false,
       {"notice <FilesReceivedTitle>|<FilesReceivedMessage>", "urgent"}},
      {"no main window", true, false, false, ApplicationModel::UIState::visibile, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> actions;
    auto notifications = std::make_shared<RecordingNotifications>();
    FileTransferAttention::Dependencies deps;
    deps.applicationActive = [&] { return c.active; };
    deps.requestUserAttention = [&] { actions.push_back("urgent"); };
    deps.notifications = notifications;
    deps.localized = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    deps.fileTransferWindow = [&]() -> std::optional<WindowId> {
      return c.filesWindowShown ? std::optional<WindowId>(kFiles) : std::nullopt;
    };
    deps.mainWindow = [&]() -> std::optional<WindowId> {
      return c.hasMain ? std::optional<WindowId>(kMain) : std::nullopt;
    };
    deps.isVisible = [&](WindowId) { return c.mainVisible; };
    deps.isMiniaturized = [&](WindowId) { return c.mainMiniaturized; };
    deps.bringToFront = [&](WindowId window) { actions.push_back("front " + std::to_string(window)); };
    deps.setVisible = [&](WindowId window, bool) { actions.push_back("show " + std::to_string(window)); };
    deps.applicationModel = [&] {
      ApplicationModel model;
      model.uiState = c.ui;
      return std::optional<ApplicationModel>(model);
    };
    // The notice is recorded by the centre, in order with the other actions.
    deps.requestUserAttention = [&] {
      for (const auto& notice : notifications->added)
        actions.push_back("notice " + notice);
      notifications->added.clear();
      actions.push_back("urgent");
    };
    FileTransferAttention(deps).draw();
    EXPECT_EQ(actions, c.actions);
  }
}

}  // namespace
}  // namespace orvanta
