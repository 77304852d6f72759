#include "client/app/initial_session_code_provider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/config/command_line_arguments.h"
#include "client/framework/storage/user_defaults.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using Mode = PKGApplicationLaunchMode;
constexpr auto kInitialSessionCodeProviderKey =
    PKGInitialSessionCodeProvider::kSessionCodeBeforePermissionTriggeredRestartKey;

class InitialSessionCodeProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("provider-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    defaults_.emplace(folder_ / "defaults.json");
  }
  void TearDown() override { fs::remove_all(folder_); }

  struct Run {
    std::optional<std::string> code;
    Mode mode;
    int rebootReads;
  };

  Run run(std::vector<std::string> arguments,
          std::string user = "alice",
          std::optional<std::string> rebootCode = std::nullopt,
          std::vector<std::string> links = {}) {
    arguments.insert(arguments.begin(), "/opt/orvanta/Orvanta");
    CommandLineArguments commandLine(arguments, user, "/opt/orvanta/Orvanta");
    int reads = 0;
    PKGInitialSessionCodeProvider provider(
        {.arguments = &commandLine, .defaults = &*defaults_, .readRebootCode = [&] {
           ++reads;
           return rebootCode;
         }});
    for (const auto& link : links)
      provider.handleDeeplink(link);
    auto code = provider.initialSessionCode();
    return {code, provider.appLaunchMode(), reads};
  }

  fs::path folder_;
  std::optional<UserDefaults> defaults_;
};

TEST_F(InitialSessionCodeProviderTest, SourcesAreTakenInOrderAndOnlyRejoiningRunsReadTheRelaunchFile) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string user;
    std::optional<std::string> restartCode;
    std::optional<std::string> rebootCode;
    std::vector<std::string> links;
    std::optional<std::string> expected;
    Mode mode;
    int rebootReads;
  };
  const std::vector<Case> cases = {
      {"command line wins over everything",
       {"code=123456"},
       "alice",
       "999999999",
       "555555555",
       {"derezudaz://join?code=777777777"},
       "123456",
       Mode::commandline,
       0},
      {"empty code option counts",
       {"code="},
       "alice",
       "999999999",
       std::nullopt,
       {},
       "",
       Mode::commandline,
       0},
      {"first code option is used",
       {"code=111111", "code=222222"},
       "alice",
       {},
       {},
       {},
       "111111",
       Mode::commandline,
       0},
      {"deep link before restart code",
       {},
       "alice",
       "999999999",
       {},
       {"derezudaz://join?code=777777777"},
       "777777777",
       Mode::deeplink,
       0},
      {"restart code, mode stays regular",
       {},
       "alice",
       "999999999",
       "555555555",
       {},
       "999999999",
       Mode::regular,
       0},
      {"plain user run never reads the file",
       {},
       "alice",
       {},
       "555555555",
       {},
       std::nullopt,
       Mode::regular,
       0},
      {"login run reads the file", {"-login"}, "alice", {}, "555555555", {}, "555555555", Mode::regular, 1},
      {"pre-login run reads the file",
       {"-prelogin"},
       "alice",
       {},
       "555555555",
       {},
       "555555555",
       Mode::regular,
       1},
      {"root run outside the agent reads the file",
       {},
       "root",
       {},
       "555555555",
       {},
       "555555555",
       Mode::regular,
       1},
      {"root service run never reads the file",
       {"-service"},
       "root",
       {},
       "555555555",
       {},
       std::nullopt,
       Mode::regular,
       0},
      {"login run with an empty file",
       {"-login"},
       "alice",
       {},
       std::nullopt,
       {},
       std::nullopt,
       Mode::regular,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    defaults_->remove(kInitialSessionCodeProviderKey);
    if (c.restartCode)
      defaults_->set(kInitialSessionCodeProviderKey, *c.restartCode);
    const auto result = run(c.arguments, c.user, c.rebootCode, c.links);
    EXPECT_EQ(result.code, c.expected);
    EXPECT_EQ(result.mode, c.mode);
    EXPECT_EQ(result.rebootReads, c.rebootReads);
    // Asking never consumes the restart code: the lifecycle delegate removes it when it uses it.
    EXPECT_EQ(defaults_->string(kInitialSessionCodeProviderKey), c.restartCode);
  }
}

TEST_F(InitialSessionCodeProviderTest, DeepLinksNeedTheSchemeAndACodeOfLettersAndDigitsOfAnAllowedLength) {
  struct Case {
    const char* url;
    std::optional<std::string> code;
  };
  const std::vector<Case> cases = {
      {"derezudaz://join?code=123456789", "123456789"},
      {"derezudaz:?c=123456", "123456"},
      {"DEREZUDAZ://join?code=AbC123dEf456", "AbC123dEf456"},
      {"derezudaz://join?code=12345", std::nullopt},
      {"derezudaz://join?code=1234567", std::nullopt},
      {"derezudaz://join?code=1234567890123", std::nullopt},
      {"derezudaz://join?code=123456789&lang=en", std::nullopt},
      {"derezudaz://join/123456789", std::nullopt},
      {"derezudaz://join?code=12345678=", std::nullopt},
      {"https://example.com/join?code=123456789", std::nullopt},
      {"derezudazx://join?code=123456789", std::nullopt},
      {"derezudaz://join?code=12345/789", std::nullopt},
      {"derezudaz://join?code=12345%2089", std::nullopt},
      {"derezudaz://join?code=\xc3\xa9\xc3\xa9\xc3\xa9", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(PKGInitialSessionCodeProvider::codeFromDeeplink(c.url), c.code);
  }
}

TEST_F(InitialSessionCodeProviderTest, ARefusedLinkKeepsTheAcceptedOneAndTheLogNeverHoldsACode) {
  test::LogCapture capture;
  const auto result = run({}, "alice", std::nullopt,
                          {"derezudaz://join?code=987654321", "derezudaz://join?code=12345",
                           "derezudaz://join?code=987654321&lang=en"});
  EXPECT_EQ(result.code, "987654321");
  EXPECT_EQ(result.mode, Mode::deeplink);
  ASSERT_TRUE(capture.waitFor(PKGInitialSessionCodeProvider::kComponent, "Use session code from Deeplink"));
  int handled = 0;
  int set = 0;
  for (const auto& entry : capture.entries()) {
    if (entry.component != PKGInitialSessionCodeProvider::kComponent)
      continue;
    EXPECT_EQ(entry.message.find("987654321"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("12345"), std::string::npos) << entry.message;
    handled += entry.message.rfind("Handle Deeplink URL: ", 0) == 0 ? 1 : 0;
    set += entry.message.rfind("Set the session code from deeplink: ", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(handled, 3);
  EXPECT_EQ(set, 1);
}

TEST_F(InitialSessionCodeProviderTest, AnyValueUnderTheRestartKeyCountsAsARestartCodeButOnlyTextIsUsed) {
  CommandLineArguments commandLine({"/opt/orvanta/Orvanta"}, "alice", "/opt/orvanta/Orvanta");
  PKGInitialSessionCodeProvider provider(
      {.arguments = &commandLine, .defaults = &*defaults_, .readRebootCode = [] { return std::nullopt; }});
  EXPECT_FALSE(provider.hasRestartCode());
  defaults_->set(kInitialSessionCodeProviderKey, 42);
  EXPECT_TRUE(provider.hasRestartCode());
  EXPECT_EQ(provider.initialSessionCode(), std::nullopt);
}

TEST(SessionExpirationHandlerTest, TheInstalledEditionForgetsTheRelaunchFile) {
  int removals = 0;
  PKGSessionExpirationHandler handler([&] { ++removals; });
  handler.handleSessionExpiration();
  EXPECT_EQ(removals, 1);
}

}  // namespace
}  // namespace orvanta
