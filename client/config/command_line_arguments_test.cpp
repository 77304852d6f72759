#include "client/config/command_line_arguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/framework/system/build_info.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

const std::string kClientPath = "/home/ada/bin/Orvanta";

// A command line with element 0 first, run by an ordinary user unless the case says otherwise.
CommandLineArguments parse(std::vector<std::string> arguments,
                           std::string user = "ada",
                           std::filesystem::path executable = kClientPath) {
  arguments.insert(arguments.begin(), executable.string());
  return CommandLineArguments(std::move(arguments), std::move(user), std::move(executable));
}

TEST(CommandLineArgumentsTest, BoolSpellingsReadAsThePlatformReadsTextAsASwitch) {
  struct Case {
    const char* value;
    bool expected;
  };
  const Case cases[] = {
      {"yes", true},  {"1", true},     {"TRUE", true}, {"true", true}, {"Y", true},
      {"  t", true},  {"\tyes", true}, {"-1", true},   {"007", true},  {"+9", true},
      {"", false},    {"+0", false},   {"0", false},   {"no", false},  {"false", false},
      {"0x1", false}, {"-", false},    {" ", false},   {"x1", false},  {"00", false},
  };
  for (const auto& c : cases) {
    auto arguments = parse({std::string("hideUI=") + c.value, std::string("unattended=") + c.value});
    EXPECT_EQ(arguments.boolValue("hideUI"), c.expected) << '"' << c.value << '"';
    EXPECT_EQ(arguments.hideUI(), c.expected) << '"' << c.value << '"';
    EXPECT_EQ(arguments.unattended(), c.expected) << '"' << c.value << '"';
  }
  auto none = parse({"-hideUI", "hideUI"});
  EXPECT_EQ(none.boolValue("hideUI"), std::nullopt);
  EXPECT_FALSE(none.hideUI());
}

TEST(CommandLineArgumentsTest, IntegersMustBeWholeDecimalNumbersWithinSixtyFourBits) {
  struct Case {
    const char* value;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"+30", 30},
      {"0", 0},
      {"-5", -5},
      {"60", 60},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"123456789012345678901234567890", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"+", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) {
    auto arguments = parse({std::string("userPromptTimeoutSeconds=") + c.value});
    EXPECT_EQ(arguments.intValue("userPromptTimeoutSeconds"), c.expected) << '"' << c.value << '"';
  }
  EXPECT_EQ(parse({}).intValue("userPromptTimeoutSeconds"), std::nullopt);
}

TEST(CommandLineArgumentsTest, ValuesComeFromTheFirstArgumentWithTheExactKey) {
  struct Case {
    std::vector<std::string> arguments;
    const char* key;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{"code=A", "code=B"}, "code", "A"},
      {{"server_tag=x=y"}, "server_tag", "x=y"},
      {{"code="}, "code", ""},
      {{"code = 123"}, "code", std::nullopt},
      {{"code =123"}, "code", std::nullopt},
      {{"Code=123"}, "code", std::nullopt},
      {{"codex=1", "xcode=2"}, "code", std::nullopt},
      {{"code"}, "code", std::nullopt},
      {{"-c", "code=1 2;'\"$(x)"}, "code", "1 2;'\"$(x)"},
      {{"code= 123 "}, "code", " 123 "},
  };
  for (const auto& c : cases) {
    auto arguments = parse(c.arguments);
    EXPECT_EQ(arguments.value(c.key), c.expected) << testing::PrintToString(c.arguments);
    EXPECT_EQ(arguments.hasArgument(c.key), c.expected.has_value() || c.arguments.front() == c.key)
        << testing::PrintToString(c.arguments);
  }
}

TEST(CommandLineArgumentsTest, EveryFieldIsFilledFromItsOptionAndOnlyFromIt) {
  using Getter = std::optional<std::string> (CommandLineArguments::*)() const;
  struct Case {
    const char* key;
    Getter getter;
  };
  const Case cases[] = {
      {"server_id", &CommandLineArguments::serverId},
      {"server_tag", &CommandLineArguments::serverTag},
      {"api_base_url", &CommandLineArguments::apiBaseURL},
      {"latency_api_url", &CommandLineArguments::latencyUrl},
      {"live_api_base_url", &CommandLineArguments::liveApiBaseURL},
      {"live_edge_api_url", &CommandLineArguments::liveEdgeApiURL},
      {"fileLogsLevel", &CommandLineArguments::fileLogsLevel},
      {"consoleLogsLevel", &CommandLineArguments::consoleLogsLevel},
      {"externalLogsLevel", &CommandLineArguments::externalLogsLevel},
      {"proxy_url", &CommandLineArguments::proxyURL},
      {"proxy_username", &CommandLineArguments::proxyUsername},
      {"proxy_password", &CommandLineArguments::proxyPassword},
  };
  std::vector<std::string> all;
  for (const auto& c : cases)
    all.push_back(std::string(c.key) + "=value of " + c.key);
  auto full = parse(all);
  auto empty = parse({"code=1", "unattended=true"});
  for (const auto& c : cases) {
    EXPECT_EQ((full.*c.getter)(), std::string("value of ") + c.key) << c.key;
    EXPECT_EQ((empty.*c.getter)(), std::nullopt) << c.key;
  }
  EXPECT_FALSE(full.unattended());
  EXPECT_FALSE(full.hideUI());
  // Deep-link values never come from the command line.
  auto deeplink = parse({"deeplinkURL=derezudaz://x", "deeplinkCode=1"});
  EXPECT_EQ(deeplink.deeplinkURL(), std::nullopt);
  EXPECT_EQ(deeplink.deeplinkCode(), std::nullopt);
  deeplink.setDeeplinkCode("123456");
  deeplink.setProxyPassword(std::nullopt);
  EXPECT_EQ(deeplink.deeplinkCode(), "123456");
}

TEST(CommandLineArgumentsTest, AgentLaunchLinesParseToTheValuesTheAgentMeant) {
  const std::string agentCopy = "/opt/orvanta/OrvantaTarsel/lib/Orvanta";
  auto attended = parse({"-c", "code=12 34;'x", "-u", "unattended=false", "-h", "hideUI=false", "-upt",
                         "userPromptTimeoutSeconds=90"},
                        "ada", agentCopy);
  EXPECT_EQ(attended.value("code"), "12 34;'x");
  EXPECT_FALSE(attended.unattended());
  EXPECT_FALSE(attended.hideUI());
  EXPECT_EQ(attended.boolValue("confirmconsent"), std::nullopt);
  EXPECT_EQ(attended.intValue("userPromptTimeoutSeconds"), 90);
  EXPECT_TRUE(attended.isServiceRun());
  EXPECT_FALSE(attended.isPreloginRun());
  // The separators are arguments of their own and name no option.
  for (const char* separator : {"-c", "-u", "-h", "-cc", "-upt"})
    EXPECT_EQ(attended.value(separator), std::nullopt) << separator;

  auto unattended = parse({"-c", "code=123456", "-u", "unattended=true", "-h", "hideUI=true", "-cc",
                           "confirmconsent=false", "-prelogin"},
                          "root", agentCopy);
  EXPECT_EQ(unattended.value("code"), "123456");
  EXPECT_TRUE(unattended.unattended());
  EXPECT_TRUE(unattended.hideUI());
  EXPECT_EQ(unattended.boolValue("confirmconsent"), false);
  EXPECT_EQ(unattended.intValue("userPromptTimeoutSeconds"), std::nullopt);
  EXPECT_TRUE(unattended.isPreloginRun());
  EXPECT_TRUE(unattended.isServiceRun());
}

// A pipe whose read end holds `text` (the write end closed), as the agent hands a code over.
int pipeHolding(const std::string& text) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return -1;
  [[maybe_unused]] auto written = ::write(ends[1], text.data(), text.size());
  ::close(ends[1]);
  return ends[0];
}

TEST(CommandLineArgumentsTest, TheAgentsCodeComesFromAnInheritedDescriptorNotTheCommandLine) {
  struct Case {
    const char* what;
    std::string sent;
    std::vector<std::string> extra;  // more arguments; "FD" stands for the descriptor's number
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"the code", "123456789", {}, "123456789"},    {"one line ending", "123456789\n", {}, "123456789"},
      {"nothing sent", "", {}, std::nullopt},        {"too long", std::string(300, '1'), {}, std::nullopt},
      {"two lines", "1234\n5678", {}, std::nullopt}, {"a typed code wins", "999", {"code=123"}, "123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = pipeHolding(c.sent);
    ASSERT_GE(fd, 3);
    std::vector<std::string> line = {"/opt/orvanta/Orvanta", "-c", "codefd=" + std::to_string(fd), "-u",
                                     "unattended=true"};
    line.insert(line.end(), c.extra.begin(), c.extra.end());
    CommandLineArguments arguments(CommandLineArguments::withInheritedCode(line), "ada",
                                   "/opt/orvanta/Orvanta");
    EXPECT_EQ(arguments.value("code"), c.code);
    EXPECT_EQ(arguments.boolValue("unattended"), true);
    // The descriptor was used up and closed.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  }
  // Standard output, standard error and descriptors that are not open are not read.
  for (const char* option : {"codefd=2", "codefd=987", "codefd=x"}) {
    const std::vector<std::string> line = {"/opt/orvanta/Orvanta", option};
    EXPECT_EQ(CommandLineArguments::withInheritedCode(line), line) << option;
  }
}

// Puts `fd` on standard input while it lives (taking it over), and the old standard input back afterwards.
class StandardInputFrom final {
 public:
  explicit StandardInputFrom(int fd) : saved_(::fcntl(0, F_DUPFD_CLOEXEC, 3)) {
    ::dup2(fd, 0);
    ::close(fd);
  }
  ~StandardInputFrom() {
    ::dup2(saved_, 0);
    ::close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_;
};

// A private file holding `text`, opened for reading, as the relaunch units' service manager opens the code file.
int fileHolding(const std::string& text) {
  char name[] = "/tmp/orvanta-code-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0)
    return -1;
  [[maybe_unused]] auto written = ::write(fd, text.data(), text.size());
  ::close(fd);
  const int reading = ::open(name, O_RDONLY | O_CLOEXEC);
  ::unlink(name);
  return reading;
}

TEST(CommandLineArgumentsTest, TheRelaunchedClientReadsItsCodeFromTheFileOnItsStandardInput) {
  struct Case {
    const char* what;
    bool regularFile;
    std::string sent;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"the unit's code file", true, "845213\n", "845213"},
      {"a code file with two lines", true, "8452\n13\n", std::nullopt},
      {"an empty code file", true, "", std::nullopt},
      // A pipe or a terminal on standard input belongs to whoever started the program.
      {"a pipe", false, "845213\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = c.regularFile ? fileHolding(c.sent) : pipeHolding(c.sent);
    ASSERT_GE(fd, 0);
    StandardInputFrom input(fd);
    const std::vector<std::string> line = {"/opt/orvanta/Orvanta", "codefd=0", "confirmconsent=false",
                                           "onBootLaunched=true"};
    CommandLineArguments arguments(CommandLineArguments::withInheritedCode(line), "ada",
                                   "/opt/orvanta/Orvanta");
    EXPECT_EQ(arguments.value("code"), c.code);
    EXPECT_EQ(arguments.boolValue("onBootLaunched"), true);
    struct stat info {};
    ASSERT_EQ(::fstat(0, &info), 0) << "standard input was left closed";
    if (c.regularFile) {
      // The code file is let go; standard input stays taken, by nothing.
      EXPECT_TRUE(S_ISCHR(info.st_mode));
    } else {
      // Not read: what was sent is still there.
      char first = 0;
      EXPECT_EQ(::read(0, &first, 1), 1);
      EXPECT_EQ(first, '8');
    }
  }
}

TEST(CommandLineArgumentsTest, RelaunchLinesParseToTheValuesTheUnitsMeant) {
  auto afterLogin = parse({"code=654321", "confirmconsent=false", "onBootLaunched=true"});
  EXPECT_EQ(afterLogin.value("code"), "654321");
  EXPECT_EQ(afterLogin.boolValue("confirmconsent"), false);
  EXPECT_EQ(afterLogin.boolValue("onBootLaunched"), true);
  EXPECT_FALSE(afterLogin.isPreloginRun());

  const std::string installed = BuildInfo::main().programFolder + "/bin/Orvanta";
  auto loginWindow =
      parse({"code=654321", "confirmconsent=false", "-prelogin", "onBootLaunched=true"}, "root", installed);
  EXPECT_EQ(loginWindow.value("code"), "654321");
  EXPECT_EQ(loginWindow.boolValue("onBootLaunched"), true);
  EXPECT_TRUE(loginWindow.isPreloginRun());
  EXPECT_EQ(loginWindow.runLocationKind(), RunLocationKind::installedRootRun);
}

TEST(CommandLineArgumentsTest, RunKindsFollowUserPathAndFlags) {
  const std::string folder = BuildInfo::main().programFolder;
  struct Case {
    const char* name;
    std::string user;
    std::string path;
    std::vector<std::string> flags;
    bool prelogin, service, restarted, root;
    RunLocationKind location;
  };
  const auto other = RunLocationKind::other;
  const Case cases[] = {
      {"user, no flags", "ada", kClientPath, {}, false, false, false, false, other},
      {"user, -prelogin", "ada", kClientPath, {"-prelogin"}, true, false, false, false, other},
      {"root without flags", "root", kClientPath, {}, true, false, false, true, other},
      {"root with -service", "root", kClientPath, {"-service"}, false, true, false, true, other},
      {"root, Tarsel in the path", "root", "/opt/OrvantaTarsel/Orvanta", {}, false, true, false, true, other},
      {"tarsel is case-sensitive", "root", "/opt/orvantatarsel/Orvanta", {}, true, false, false, true, other},
      {"restarted needs a service run",
       "ada",
       kClientPath,
       {"-tarselRestarted"},
       false,
       false,
       false,
       false,
       other},
      {"restarted by the agent",
       "ada",
       kClientPath,
       {"-service", "-tarselRestarted"},
       false,
       true,
       true,
       false,
       other},
      {"root in the program folder",
       "root",
       folder + "/bin/Orvanta",
       {},
       true,
       false,
       false,
       true,
       RunLocationKind::installedRootRun},
      {"user in the program folder", "ada", folder + "/bin/Orvanta", {}, false, false, false, false, other},
      {"root beside the program folder",
       "root",
       folder + "-old/bin/Orvanta",
       {},
       true,
       false,
       false,
       true,
       other},
      {"root climbing out of it", "root", folder + "/../tmp/Orvanta", {}, true, false, false, true, other},
      {"a user named like root", "Root", kClientPath, {}, false, false, false, false, other},
  };
  for (const auto& c : cases) {
    auto arguments = parse(c.flags, c.user, c.path);
    EXPECT_EQ(arguments.isPreloginRun(), c.prelogin) << c.name;
    EXPECT_EQ(arguments.isServiceRun(), c.service) << c.name;
    EXPECT_EQ(arguments.isTarselClient(), c.service) << c.name;
    EXPECT_EQ(arguments.isTarselRestarted(), c.restarted) << c.name;
    EXPECT_EQ(arguments.isCurrentUserRoot(), c.root) << c.name;
    EXPECT_EQ(arguments.runLocationKind(), c.location) << c.name;
  }

  auto flags = parse({"-login", "-writeuserdata", "-tarselConfig"});
  EXPECT_TRUE(flags.isLoginRun());
  EXPECT_TRUE(flags.writeUserData());
  EXPECT_TRUE(flags.doShowTarselConfig());
  auto lookalikes = parse({"login", "-login=1", "--writeuserdata", "-TarselConfig"});
  EXPECT_FALSE(lookalikes.isLoginRun());
  EXPECT_FALSE(lookalikes.writeUserData());
  EXPECT_FALSE(lookalikes.doShowTarselConfig());
}

TEST(CommandLineArgumentsTest, ProxyUrlFormsGiveHostAndPort) {
  struct Case {
    const char* value;
    std::optional<ProxyEndpoint> expected;
  };
  const Case cases[] = {
      {"proxy.corp", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:8080", ProxyEndpoint{"proxy.corp", 8080}},
      {"proxy.corp:http", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:", ProxyEndpoint{"proxy.corp", 3128}},
      {"http://proxy.corp:8080", ProxyEndpoint{"proxy.corp", 8080}},
      {"https://proxy.corp:8443/", ProxyEndpoint{"proxy.corp", 8443}},
      {"HTTP://proxy.corp/", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:0", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:65535", ProxyEndpoint{"proxy.corp", 65535}},
      {"proxy.corp:65536", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:4294967297", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:+80", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:-1", ProxyEndpoint{"proxy.corp", 3128}},
      {"proxy.corp:80:90", ProxyEndpoint{"proxy.corp", 3128}},
      {"10.0.0.1:3129", ProxyEndpoint{"10.0.0.1", 3129}},
      {":8080", std::nullopt},
      {"http://", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto arguments = parse({std::string("proxy_url=") + c.value});
    EXPECT_EQ(arguments.proxyEndpoint(), c.expected) << '"' << c.value << '"';
  }
  EXPECT_EQ(parse({}).proxyEndpoint(), std::nullopt);
}

TEST(CommandLineArgumentsTest, SecretsNeverReachTheLog) {
  test::LogCapture capture;
  const std::string code = "code-9f3k2m";
  const std::string password = "pw-7Hq2vZ";
  auto arguments = parse({"code=" + code, "proxy_password=" + password, "proxy_username=u", "proxy_url=p:1",
                          "userPromptTimeoutSeconds=x"},
                         "root");
  (void)arguments.value("code");
  (void)arguments.intValue("userPromptTimeoutSeconds");
  (void)arguments.proxyEndpoint();
  (void)arguments.isPreloginRun();
  (void)arguments.runLocationKind();
  Logging::shared().logger().info("Command Line Test", "marker");
  ASSERT_TRUE(capture.waitFor("Command Line Test", "marker"));
  for (const auto& entry : capture.entries()) {
    EXPECT_THAT(entry.message, testing::Not(testing::HasSubstr(code)));
    EXPECT_THAT(entry.message, testing::Not(testing::HasSubstr(password)));
  }
}

TEST(CommandLineArgumentsDeathTest, SharedInstanceReadsThisProcessCommandLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child is this test binary run again with a filter naming this test: the shared instance must see it.
  EXPECT_EXIT(
      {
        auto& shared = CommandLineArguments::shared();
        bool sawFilter = shared.value("--gtest_filter") ==
                         "CommandLineArgumentsDeathTest.SharedInstanceReadsThisProcessCommandLine";
        bool sawOwnKind = !shared.isServiceRun() && &shared == &CommandLineArguments::shared();
        std::_Exit(sawFilter && sawOwnKind ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvanta
