#include "client/ui/session/session_ended_rules.h"

#include <gtest/gtest.h>

#include "client/ui/session/countdown_rules.h"

namespace orvanta {
namespace {

SessionModel recordedSession(std::optional<bool> recording, bool optedOut, std::optional<std::string> page) {
  SessionModel model;
  if (recording) {
    model.sessionData = SupportData{};
    model.sessionData->settings = SupportData::Settings{*recording};
    SupportData::Config::Sessionfeatures features;
    if (page)
      features.recording_options = SupportData::Config::Sessionfeatures::RecordingOptions{*page, {}, {}};
    model.sessionData->config = SupportData::Config{features, {}, {}};
  }
  model.configuration.isRecordingOptOutConfirm = optedOut;
  return model;
}

TEST(SessionEndedRulesTest, RecordingIsOfferedOnlyForARecordedSessionTheUserKept) {
  struct Case {
    const char* name;
    SessionModel model;
    bool hasRecording;
  };
  SessionModel noSettings = recordedSession(true, false, {});
  noSettings.sessionData->settings.reset();
  const Case cases[] = {
      {"no support data", recordedSession(std::nullopt, false, {}), false},
      {"no settings", noSettings, false},
      {"not recorded", recordedSession(false, false, {}), false},
      {"recorded", recordedSession(true, false, {}), true},
      {"recorded but opted out", recordedSession(true, true, {}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sessionEndedValues(c.model).hasRecording, c.hasRecording) << c.name;
}

TEST(SessionEndedRulesTest, ShareAddressComesFromTheDownloadPageOnly) {
  auto withStoredShare = [](SessionModel model) {
    model.recordingClosing.shareURL = "https://stored.example/rec";
    return model;
  };
  EXPECT_EQ(sessionEndedValues(withStoredShare(recordedSession(true, false, {}))).recordingShareURL,
            std::nullopt);
  EXPECT_EQ(sessionEndedValues(withStoredShare(recordedSession(true, false, ""))).recordingShareURL,
            std::nullopt);
  EXPECT_EQ(sessionEndedValues(recordedSession(true, false, "https://rec.example/page")).recordingShareURL,
            "https://rec.example/page");
}

TEST(SessionEndedRulesTest, ChoicesFollowTheModelAndStartAsANewModelHasThem) {
  const SessionEndedValues fresh = sessionEndedValues(SessionModel{});
  EXPECT_EQ(fresh, SessionEndedValues{});
  EXPECT_EQ(fresh.recordingStorageChoice, RecordingStorageChoice::deleteFromAgentStorage);
  EXPECT_FALSE(fresh.downloadRecordingCopy);
  EXPECT_TRUE(fresh.deleteTransferredFiles);

  SessionModel model;
  model.recordingClosing.storageChoice = RecordingStorageChoice::saveForAgent;
  model.recordingClosing.downloadCopy = true;
  model.fileDeletionPolicy = false;
  const auto values = sessionEndedValues(model);
  EXPECT_EQ(values.recordingStorageChoice, RecordingStorageChoice::saveForAgent);
  EXPECT_TRUE(values.downloadRecordingCopy);
  EXPECT_FALSE(values.deleteTransferredFiles);
}

TEST(SessionEndedRulesTest, LayoutFollowsWhatThereIsToDecide) {
  struct Case {
    bool recording, files, autoClosing;
    std::string_view prompt, button;
    bool oneRow, dividerUnderCountdown, headers;
  };
  const Case cases[] = {
      {false, false, false, "", "ButtonClose", false, false, false},
      {false, false, true, "", "ButtonClose", false, false, false},
      {false, true, false, "SessionEndedPromptFiles", "ButtonDone", false, false, false},
      {false, true, true, "SessionEndedPromptFiles", "ButtonDone", false, true, false},
      {true, false, true, "SessionEndedPromptRecording", "ButtonDone", false, true, false},
      {true, true, false, "SessionEndedPromptBoth", "ButtonDone", false, false, true},
      {true, true, true, "SessionEndedPromptBoth", "ButtonDone", true, false, true},
  };
  for (const auto& c : cases) {
    const auto layout = sessionEndedLayout(c.recording, c.files, c.autoClosing);
    const std::string name =
        std::to_string(c.recording) + std::to_string(c.files) + std::to_string(c.autoClosing);
    EXPECT_EQ(layout.promptKey, c.prompt) << name;
    EXPECT_EQ(layout.buttonKey, c.button) << name;
    EXPECT_EQ(layout.titleAndCountdownInOneRow, c.oneRow) << name;
    EXPECT_EQ(layout.dividerUnderCountdown, c.dividerUnderCountdown) << name;
    EXPECT_EQ(layout.sectionHeaders, c.headers) << name;
  }
}

TEST(SessionEndedRulesTest, IntroAddsANonEmptyPrompt) {
  EXPECT_EQ(sessionEndedIntro("Session ended", "Choose"), "Session ended. Choose");
  EXPECT_EQ(sessionEndedIntro("Session ended", ""), "Session ended");
}

TEST(SessionEndedRulesTest, WidthsKeepTheSectionsInsideNarrowWindows) {
  struct Case {
    double offered, content, section;
  };
  const Case cases[] = {
      {400, 328, 336},     // narrower than 404: W - 64 wins over the 340 floor
      {500, 410, 340},     // the floor
      {1000, 820, 590.4},  // 0.72 of the column
      {200, 152, 136},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(sessionEndedContentWidth(c.offered), c.content) << c.offered;
    EXPECT_DOUBLE_EQ(sessionEndedSectionWidth(c.offered), c.section) << c.offered;
  }
}

TEST(CountdownRulesTest, AnnouncesEveryTenthSecondAndEveryOtherInTheLastTen) {
  std::vector<int> announced;
  for (int n = 60; n >= -1; --n)
    if (announcesCountdown(n))
      announced.push_back(n);
  EXPECT_EQ(announced, (std::vector<int>{60, 50, 40, 30, 20, 10, 8, 6, 4, 2}));
}

TEST(CountdownRulesTest, MessageShowsWholeSecondsFromOneUp) {
  EXPECT_FALSE(showsCountdownMessage(std::nullopt));
  EXPECT_FALSE(showsCountdownMessage(0));
  EXPECT_TRUE(showsCountdownMessage(1));
  EXPECT_EQ(countdownMessage("Closing in {0} s ({0})", 7), "Closing in 7 s (7)");
  EXPECT_EQ(countdownMessage("no placeholder", 7), "no placeholder");
}

TEST(CountdownRulesTest, BarIsAShareOfTheFirstTotal) {
  EXPECT_EQ(countdownFraction(std::nullopt, 10.0), std::nullopt);
  EXPECT_EQ(countdownFraction(5.0, std::nullopt), std::nullopt);
  EXPECT_EQ(countdownFraction(5.0, 0.0), std::nullopt);
  EXPECT_DOUBLE_EQ(*countdownFraction(5.0, 10.0), 0.5);
  EXPECT_DOUBLE_EQ(*countdownFraction(-0.1, 10.0), 0.0);
  // A countdown restarted above the first total fills the bar, no more.
  EXPECT_DOUBLE_EQ(*countdownFraction(20.0, 10.0), 1.0);
}

}  // namespace
}  // namespace orvanta
