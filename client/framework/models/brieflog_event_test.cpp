#include "client/framework/models/brieflog_event.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/logging/logging.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Kind = BrieflogEvent::Kind;

// A translation table of three keys; any other key has no text and comes back as the key, like the program's
// lookup does for the brief log.
std::string fakeTranslate(std::string_view key) {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"brieflog-agent-joins", "Agent joined"},
      {"brieflog-screen-changed", "Screen changed"},
      {"brieflog-stream-paused", "Stream paused (%@)"},
      {"brieflog-file-uploaded", "Uploaded"},
  };
  if (auto found = table.find(key); found != table.end())
    return found->second;
  return std::string(key);
}

TEST(BrieflogEventTest, LinesAreTheTranslatedTextWithANamePayloadInParenthesesAndNoDisplayId) {
  struct Case {
    std::string name;
    BrieflogEvent event;
    std::string line;
    bool announced;
  };
  const std::vector<Case> cases = {
      {"name payload", BrieflogEvent::agentJoins("Alex"), "Agent joined (Alex)", true},
      {"a display id is not shown", BrieflogEvent::screenChanged(370), "Screen changed", false},
      {"display id zero", BrieflogEvent::screenChanged(0), "Screen changed", false},
      {"negative display id", BrieflogEvent::screenChanged(-1), "Screen changed", false},
      {"empty file name", BrieflogEvent::fileUploaded(""), "Uploaded ()", false},
      {"plain case, placeholder left alone", BrieflogEvent(Kind::streamPaused), "Stream paused (%@)", true},
      {"no translation gives the key", BrieflogEvent(Kind::rcEnabled), "brieflog-rc-enabled", false},
      {"no translation, payload still added", BrieflogEvent::agentLeaves("Sam"),
       "brieflog-agent-leaves (Sam)", true},
      {"payload case made bare has an empty name", BrieflogEvent(Kind::rcRequested),
       "brieflog-rc-requested ()", false},
      {"announced: network lost", BrieflogEvent(Kind::lostNetwork), "brieflog-lost-network", true},
      {"not announced: waiting for network", BrieflogEvent(Kind::waitingForNetwork),
       "brieflog-waiting-for-network", false},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(item.event.localizedMessage(&fakeTranslate), item.line);
    EXPECT_EQ(item.event.isAnnounced(), item.announced);
  }
}

TEST(BrieflogEventTest, KeysFollowTheCaseNamesAndExactlyEightCasesAreAnnounced) {
  const std::vector<std::pair<Kind, std::string_view>> keys = {
      {Kind::agentJoins, "brieflog-agent-joins"},
      {Kind::fileDoesNotExist, "brieflog-file-does-not-exist"},
      {Kind::acceptedCompromisedSSL, "brieflog-accepted-compromised-ssl"},
      {Kind::switchedToWebRTC, "brieflog-switched-to-webrtc"},
      {Kind::rcAllowedPersistently, "brieflog-rc-allowed-persistently"},
      {Kind::highContrastEnabledSystem, "brieflog-high-contrast-enabled-system"},
      {Kind::changedUpdateSettings, "brieflog-changed-update-settings"},
  };
  for (const auto& [kind, key] : keys)
    EXPECT_EQ(BrieflogEvent::localizationKey(kind), key);

  std::vector<std::string_view> announced;
  for (std::size_t index = 0; index < BrieflogEvent::kCaseCount; ++index) {
    const auto kind = static_cast<Kind>(index);
    if (BrieflogEvent::isAnnounced(kind))
      announced.push_back(BrieflogEvent::caseName(kind));
  }
  EXPECT_EQ(announced, (std::vector<std::string_view>{"agentJoins", "agentLeaves", "lostNetwork",
                                                      "networkRestored", "streamStarted", "streamFailed",
                                                      "streamPaused", "streamResumed"}));
}

TEST(BrieflogEventTest, EveryKeyHasATextInTheShippedTable) {
  for (std::size_t index = 0; index < BrieflogEvent::kCaseCount; ++index) {
    const BrieflogEvent event(static_cast<Kind>(index));
    SCOPED_TRACE(std::string(event.localizationKey()));
    const std::string line = event.localizedMessage();
    EXPECT_FALSE(line.starts_with("brieflog-")) << line;
    EXPECT_FALSE(line.starts_with("NT-[")) << line;
  }
}

TEST(BrieflogEventTest, EqualityComparesCaseAndPayload) {
  EXPECT_EQ(BrieflogEvent::agentJoins("Alex"), BrieflogEvent::agentJoins("Alex"));
  EXPECT_NE(BrieflogEvent::agentJoins("Alex"), BrieflogEvent::agentJoins("Sam"));
  EXPECT_NE(BrieflogEvent::agentJoins("Alex"), BrieflogEvent::agentLeaves("Alex"));
  EXPECT_NE(BrieflogEvent::screenSelected(1), BrieflogEvent::screenChanged(1));
  EXPECT_NE(BrieflogEvent::screenChanged(1), BrieflogEvent::screenChanged(2));
  EXPECT_EQ(BrieflogEvent(Kind::rcEnabled), BrieflogEvent(Kind::rcEnabled));
}

TEST(BrieflogEventTest, TheLoopLogShowsTheCaseButNotThePayload) {
  EXPECT_EQ(BrieflogEvent::agentJoins("Alex Example").description(), "agentJoins");
  EXPECT_EQ(BrieflogEvent::fileUploaded("secret-plan.pdf").description(), "fileUploaded");
}

TEST(BrieflogEventTest, LoggingWritesTheLineAtStatusUnderTheComponent) {
  test::LogCapture capture;
  const BrieflogEvent event = BrieflogEvent::agentJoins("Alex");
  logBrief("Session Controller", event);
  logBrief(BrieflogEvent(Kind::rcEnabled));
  const std::string joined = event.localizedMessage();
  ASSERT_TRUE(capture.waitFor("Session Controller", joined));
  ASSERT_TRUE(capture.waitFor("", BrieflogEvent(Kind::rcEnabled).localizedMessage()));
  for (const auto& entry : capture.entries()) {
    if (entry.message == joined) {
      EXPECT_EQ(entry.verbosity, LoggerVerbosity::status);
    }
  }
}

}  // namespace
}  // namespace orvanta
