#include "client/ui/statusbar/session_view_state.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using RC = RemoteControlModel::RemoteControlState;

Viewer viewer(std::string id, std::string name) {
  Viewer v;
  v.id = std::move(id);
  v.name = std::move(name);
  return v;
}

SessionModel withViewers(std::vector<Viewer> present, std::vector<Viewer> archived = {}) {
  SessionModel model;
  for (const auto& v : present)
    model.configuration.attendeeList[v.id] = v;
  for (const auto& v : archived)
    model.configuration.archivedAttendeeList[v.id] = v;
  return model;
}

TEST(SessionViewStateTest, NamesTheViewersAndPicksWhoControlsAndWhoPoints) {
  struct Case {
    const char* name;
    SessionModel model;
    SessionViewContext context;
    std::string viewers;
    std::int64_t count;
    std::string controller;
    std::string pointer;
  };
  const Case cases[] = {
      {"nobody present: the localised Agent, the archive is not asked",
       withViewers({}, {viewer("a", "Ann")}),
       {{}, RC::started, true, "T:Agent"},
       "",
       0,
       "T:Agent",
       "T:Agent"},
      {"two viewers in map order",
       withViewers({viewer("b", "Bo"), viewer("a", "Ann")}),
       {{}, RC::stopped, false, "T:Agent"},
       "Ann, Bo",
       2,
       "Ann",
       "Ann"},
      {"remote control on: the first approved viewer",
       withViewers({viewer("a", "Ann"), viewer("b", "Bo")}),
       {{"b"}, RC::started, false, "T:Agent"},
       "Ann, Bo",
       2,
       "Bo",
       "Ann"},
      {"interrupted counts as on",
       withViewers({viewer("a", "Ann"), viewer("b", "Bo")}),
       {{"b"}, RC::interrupted, false, "T:Agent"},
       "Ann, Bo",
       2,
       "Bo",
       "Ann"},
      {"remote control stopped: the first viewer whatever the approvals",
       withViewers({viewer("a", "Ann"), viewer("b", "Bo")}),
       {{"b"}, RC::stopped, false, "T:Agent"},
       "Ann, Bo",
       2,
       "Ann",
       "Ann"},
      {"on but nobody approved: Agent, not the archive",
       withViewers({viewer("a", "Ann")}, {viewer("z", "Zed")}),
       {{"z"}, RC::started, false, "T:Agent"},
       "Ann",
       1,
       "T:Agent",
       "Ann"},
      {"laser pointer started: the approved viewer, any privilege",
       withViewers({viewer("a", "Ann"), viewer("b", "Bo")}),
       {{"b"}, RC::initial, true, "T:Agent"},
       "Ann, Bo",
       2,
       "Ann",
       "Bo"},
      {"an empty first name falls back to the archive for control only",
       withViewers({viewer("a", "")}, {viewer("a", ""), viewer("z", "Zed")}),
       {{}, RC::stopped, false, "T:Agent"},
       "",
       1,
       "",
       ""},
  };
  for (const auto& c : cases) {
    const auto state = deriveSessionViewState(c.model, c.context);
    EXPECT_EQ(state.viewersString, c.viewers) << c.name;
    EXPECT_EQ(state.viewersCount, c.count) << c.name;
    EXPECT_EQ(state.remoteControllerAgentString, c.controller) << c.name;
    EXPECT_EQ(state.screenLaserPointerAgentString, c.pointer) << c.name;
  }
}

TEST(SessionViewStateTest, AnEmptyPresentPickUsesTheArchivedViewers) {
  // The archive's pick is its own first viewer ("" for "a", since the map is ordered by id), so the result
  // stays empty; with a named first archived viewer it names that one.
  auto model = withViewers({viewer("b", "")}, {viewer("a", "Ann"), viewer("b", "")});
  const auto state = deriveSessionViewState(model, {{}, RC::stopped, false, "Agent"});
  EXPECT_EQ(state.remoteControllerAgentString, "Ann");
  EXPECT_EQ(state.screenLaserPointerAgentString, "");
}

TEST(SessionViewStateTest, PausedOnlyInThePausedState) {
  using State = SessionModel::SessionState;
  for (const auto& [state, paused] : std::vector<std::pair<State, bool>>{{State::paused(), true},
                                                                         {State::pausing(), false},
                                                                         {State::resuming(), false},
                                                                         {State::started(), false}}) {
    SessionModel model;
    model.state = state;
    model.fileDeletionPolicy = false;
    const auto derived = deriveSessionViewState(model, {});
    EXPECT_EQ(derived.sessionPaused, paused) << state.description();
    EXPECT_FALSE(derived.deleteFileUponDownload);
  }
}

TEST(SessionViewStateTest, FeatureSwitchesFallBackWhenAnyLevelIsMissing) {
  SessionModel none;
  EXPECT_FALSE(sessionChatEnabled(none));
  EXPECT_TRUE(sessionFocusOnChat(none));
  EXPECT_EQ(sessionFileTransferPolicy(none), FileTransferPolicy::disabled);

  struct Case {
    std::optional<std::string> raw;
    FileTransferPolicy policy;
  };
  for (const auto& c :
       {Case{"full", FileTransferPolicy::full}, Case{"push", FileTransferPolicy::push},
        Case{"pull", FileTransferPolicy::pull}, Case{"Full", FileTransferPolicy::disabled},
        Case{"", FileTransferPolicy::disabled}, Case{std::nullopt, FileTransferPolicy::disabled}}) {
    SessionModel model;
    model.sessionData = SupportData{};
    model.sessionData->config = SupportData::Config{};
    model.sessionData->config->sessionfeatures = SupportData::Config::Sessionfeatures{};
    model.sessionData->config->sessionfeatures->filetransfer = c.raw;
    model.sessionData->config->sessionfeatures->chat = true;
    model.sessionData->config->sessionfeatures->focusonchat = false;
    EXPECT_EQ(sessionFileTransferPolicy(model), c.policy) << c.raw.value_or("(none)");
    EXPECT_TRUE(sessionChatEnabled(model));
    EXPECT_FALSE(sessionFocusOnChat(model));
  }
}

}  // namespace
}  // namespace orvanta
