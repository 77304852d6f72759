#include "client/control/application/execution_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/control/application/fake_application_models.h"
#include "client/config/command_line_arguments.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/screens/screens.h"
#include "client/framework/storage/user_defaults.h"
#include "client/framework/system/build_info.h"
#include "platform/accessibility/fake_accessibility_backend.h"
#include "platform/x11/fake_capture_permission.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using Json = nlohmann::json;
using SS = SessionModel::SessionState;
using CS = ClientModel::ClientState;
using Milestone = ExecutionStatus::Milestone;

// 2026-12-16T12:00:00Z
const Clock::time_point kNoon = Clock::from_time_t(1797422400);

class ExecutionStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    file = fs::temp_directory_path() / ("orvanta-status-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + "/defaults.json");
    defaults = std::make_unique<UserDefaults>(file);
    ServiceFactories factories;
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    registry = TheServices::create(factories);
    models->session->set(test::sessionIn(SS::notStarted(), std::nullopt));
    models->client->set(test::clientIn(CS::initial(), "123456789"));
  }

  void TearDown() override {
    if (status)
      status->stop();
    registry->dispose();
    fs::remove_all(file.parent_path());
  }

  void make(bool writeUserData, std::string user = "alice", fs::path executable = "/home/alice/Orvanta") {
    std::vector<std::string> arguments{"Orvanta", "-service"};
    if (writeUserData)
      arguments.push_back("-writeuserdata");
    commandLine = std::make_unique<CommandLineArguments>(arguments, user, executable);
    status = std::make_shared<ExecutionStatus>(registry, ExecutionStatus::Options{
                                                             .defaults = defaults.get(),
                                                             .now = [this] { return now; },
                                                             .arguments = commandLine.get(),
                                                             .capturePermission = permission,
                                                             .permissionRequest = &gate,
                                                             .accessibility = accessibility,
                                                         });
    status->start();
  }

  Json report() const { return defaults->value(ExecutionStatus::kDefaultsKey).value_or(Json()); }

  // The session moves to `state` under identifier `id` (the client model already holds the code).
  void session(SS state, std::optional<std::string> id = std::string("S-1")) {
    models->session->set(test::sessionIn(std::move(state), std::move(id)));
  }
  void client(CS state) { models->client->set(test::clientIn(std::move(state), "123456789")); }

  fs::path file;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<CommandLineArguments> commandLine;
  std::shared_ptr<test::FakeApplicationModels> models = std::make_shared<test::FakeApplicationModels>();
  std::shared_ptr<platform::FakeCapturePermission> permission =
      std::make_shared<platform::FakeCapturePermission>(true);
  std::shared_ptr<platform::AccessibilityBackend> accessibility;
  ScreenRecordingPermissionRequest gate;
  Clock::time_point now = kNoon;
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<ExecutionStatus> status;
};

TEST(ExecutionStatusRulesTest, MilestonesOfStateChanges) {
  using M = std::optional<Milestone>;
  const auto failed =
      SS::failedToInitiate(SessionModel::SessionInitiationFailureReason::networkError("x", 0));
  struct SessionCase {
    SS previous, next;
    M expected;
  };
  const std::vector<SessionCase> sessions{
      {SS::initiating(), failed, Milestone::wrongSessionPin},
      {SS::initiating(), SS::failedToInitiate(SessionModel::SessionInitiationFailureReason::sessionEnded()),
       Milestone::wrongSessionPin},
      {SS::joinedMeeting(), SS::started(), Milestone::connected},
      {SS::paused(), SS::started(), Milestone::connected},
      {SS::stopping(), SS::disconnected(), Milestone::endSuccess},
      {SS::streamingStopped(), SS::disconnected(), Milestone::endSuccess},
      // A lost connection leaves "CONNECTED" as the last milestone.
      {SS::started(), SS::disconnected(), std::nullopt},
      {SS::started(), SS::started(), std::nullopt},
      {SS::notStarted(), SS::initiating(), std::nullopt},
      {SS::started(), SS::stopping(), std::nullopt},
  };
  for (const auto& item : sessions)
    EXPECT_EQ(ExecutionStatus::milestoneForSessionChange(item.previous, item.next), item.expected)
        << item.previous.description() << " -> " << item.next.description();

  struct ClientCase {
    CS previous, next;
    M expected;
  };
  const std::vector<ClientCase> clients{
      {CS::discovering(), CS::authorizing(), Milestone::appInitiated},
      {CS::validatingDevice(), CS::authorizing(), Milestone::appInitiated},
      {CS::authorizing(), CS::permissionsAllowed(), Milestone::userAcceptTerms},
      {CS::authorizing(), CS::permissionsDenied(), Milestone::endFailUserDeclined},
      // Straight on to connecting: only "APP_INITIATED" was written.
      {CS::authorizing(), CS::connecting(), std::nullopt},
      {CS::connecting(), CS::permissionsAllowed(), std::nullopt},
      {CS::authorizing(), CS::authorizing(), std::nullopt},
  };
  for (const auto& item : clients)
    EXPECT_EQ(ExecutionStatus::milestoneForClientChange(item.previous, item.next), item.expected)
        << item.previous.description() << " -> " << item.next.description();
}

TEST(ExecutionStatusRulesTest, TimestampsRoundTripAndStrangeOnesAreRefused) {
  EXPECT_EQ(ExecutionStatus::formatTimestamp(kNoon + 999ms), "2026-12-16T12:00:00Z");
  EXPECT_EQ(ExecutionStatus::parseTimestamp("2026-12-16T12:00:00Z"), kNoon);
  EXPECT_EQ(ExecutionStatus::parseTimestamp("2026-12-16T13:30:00+01:30"), kNoon);
  EXPECT_EQ(ExecutionStatus::parseTimestamp("2026-12-16T12:00:00.250Z"), kNoon);
  for (const char* bad :
       {"", "yesterday", "2026-12-16 12:00:00Z", "2026-12-16T12:00:00", "2026-02-30T12:00:00Z",
        "2026-12-16T25:00:00Z", "2026-12-16T12:00:00Zjunk", "2026-12-16T12:00:00.Z",
        "2026-12-16T12:00:00+0100",
        // Outside what the clock can hold.
        "0000-01-01T00:00:00Z", "1600-06-01T00:00:00Z", "2300-01-01T00:00:00Z", "9999-12-31T23:59:59Z"})
    EXPECT_FALSE(ExecutionStatus::parseTimestamp(bad)) << bad;
  // The far ends that still fit are read.
  EXPECT_TRUE(ExecutionStatus::parseTimestamp("1700-01-01T00:00:00Z"));
  EXPECT_TRUE(ExecutionStatus::parseTimestamp("2260-01-01T00:00:00Z"));
}

TEST(ExecutionStatusRulesTest, PruningKeepsYoungAndFutureRecordsOnly) {
  const auto at = [](Clock::time_point time) {
    return Json{{"last_activity_ts", ExecutionStatus::formatTimestamp(time)}};
  };
  const Json stored{
      {"young", at(kNoon - 23h)},
      {"day-old", at(kNoon - 24h)},
      {"older", at(kNoon - 48h)},
      {"future", at(kNoon + 1h)},
      {"no-time", Json::object()},
      {"number-time", Json{{"last_activity_ts", 5}}},
      {"bad-time", Json{{"last_activity_ts", "soon"}}},
      // So old that its distance to now does not fit the clock.
      {"ancient", Json{{"last_activity_ts", "1700-01-01T00:00:00Z"}}},
      {"far-future", Json{{"last_activity_ts", "2260-01-01T00:00:00Z"}}},
  };
  EXPECT_EQ(ExecutionStatus::pruned(stored, kNoon),
            (Json{{"young", at(kNoon - 23h)},
                  {"future", at(kNoon + 1h)},
                  {"far-future", Json{{"last_activity_ts", "2260-01-01T00:00:00Z"}}}}));
  EXPECT_EQ(ExecutionStatus::pruned(Json::array({1, 2}), kNoon), Json::object());
  EXPECT_EQ(ExecutionStatus::pruned(Json{{"young", at(kNoon)}, {"odd", 3}}, kNoon), Json::object());
}

TEST_F(ExecutionStatusTest, RecordsFollowTheSessionAndAreReadBack) {
  make(true);
  client(CS::discovering());
  session(SS::initiating());
  client(CS::authorizing());
  Json expected{{"pin", "123456789"},
                {"session_id", "S-1"},
                {"last_activity_ts", "2026-12-16T12:00:00Z"},
                {"screen_permission", 1},
                {"accessibility_permission", 1},
                {"stream_started_successfully", 0},
                {"last_state", "APP_INITIATED"}};
  EXPECT_EQ(report(), (Json{{"S-1", expected}}));

  now += 10s;
  client(CS::permissionsAllowed());
  EXPECT_EQ(report()["S-1"]["last_state"], "USER_ACCEPT_TERMS");
  EXPECT_EQ(report()["S-1"]["last_activity_ts"], "2026-12-16T12:00:10Z");

  now += 10s;
  session(SS::started());
  EXPECT_EQ(report()["S-1"]["last_state"], "CONNECTED");
  EXPECT_EQ(report()["S-1"]["stream_started_successfully"], 1);

  // Another process reading the same file sees the whole report.
  UserDefaults reader(file);
  EXPECT_EQ(reader.value(ExecutionStatus::kDefaultsKey), report());

  session(SS::streamingStopped());
  session(SS::disconnected());
  EXPECT_EQ(report()["S-1"]["last_state"], "END_SUCCESS");
  EXPECT_EQ(report()["S-1"]["stream_started_successfully"], 0);
  EXPECT_EQ(report().size(), 1u);
}

TEST_F(ExecutionStatusTest, FailedStartIsAWrongPinWhateverTheReason) {
  make(true);
  session(SS::initiating(), "S-9");
  session(SS::failedToInitiate(SessionModel::SessionInitiationFailureReason::networkError("timeout", 0)),
          "S-9");
  EXPECT_EQ(report()["S-9"]["last_state"], "WRONG_SESSION_PIN");
}

TEST_F(ExecutionStatusTest, DayOldRecordsGoAtTheNextWriteAndTwoSessionsStay) {
  make(true);
  session(SS::joinedMeeting(), "old");
  session(SS::started(), "old");
  now += 1h;
  session(SS::joinedMeeting(), "recent");
  session(SS::started(), "recent");
  ASSERT_EQ(report().size(), 2u);

  // 23 hours after "recent" and 24 after "old".
  now += 23h;
  session(SS::joinedMeeting(), "third");
  session(SS::started(), "third");
  const auto kept = report();
  EXPECT_FALSE(kept.contains("old"));
  EXPECT_TRUE(kept.contains("recent"));
  EXPECT_TRUE(kept.contains("third"));
}

TEST_F(ExecutionStatusTest, NothingIsWrittenWithoutTheFlag) {
  make(false);
  client(CS::authorizing());
  session(SS::started());
  session(SS::failedToInitiate({}));
  EXPECT_FALSE(defaults->value(ExecutionStatus::kDefaultsKey));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ExecutionStatusTest, NothingIsWrittenWithoutASessionIdentifier) {
  make(true);
  client(CS::authorizing());
  EXPECT_FALSE(defaults->value(ExecutionStatus::kDefaultsKey));
}

TEST_F(ExecutionStatusTest, StartedAfterStopWritesNothing) {
  make(true);
  status->stop();
  session(SS::started());
  EXPECT_FALSE(defaults->value(ExecutionStatus::kDefaultsKey));
}

TEST_F(ExecutionStatusTest, PermissionsAreReadAndAskedForOnce) {
  permission->setGranted(false);
  accessibility = platform::FakeAccessibilityBackend::fromJson(Json{{"trusted", false}});
  make(true);
  session(SS::started(), "A");
  session(SS::joinedMeeting(), "B");
  session(SS::started(), "B");
  EXPECT_EQ(report()["A"]["screen_permission"], 0);
  EXPECT_EQ(report()["B"]["screen_permission"], 0);
  EXPECT_EQ(report()["B"]["accessibility_permission"], 0);
  EXPECT_EQ(permission->requests(), 1);
  // The untrusted process was not prompted.
  EXPECT_EQ(std::static_pointer_cast<platform::FakeAccessibilityBackend>(accessibility)->trustPrompts(), 0);

  // The copy that serves the login window counts as trusted without asking.
  status->stop();
  make(true, "root", fs::path(BuildInfo::main().programFolder) / "Orvanta");
  session(SS::joinedMeeting(), "C");
  session(SS::started(), "C");
  EXPECT_EQ(report()["C"]["accessibility_permission"], 1);
}

TEST_F(ExecutionStatusTest, AnUnreadableReportStartsAfresh) {
  defaults->set(ExecutionStatus::kDefaultsKey, Json{{"x", 1}});
  make(true);
  session(SS::started());
  EXPECT_EQ(report().size(), 1u);
  EXPECT_TRUE(report().contains("S-1"));
}

}  // namespace
}  // namespace orvanta
