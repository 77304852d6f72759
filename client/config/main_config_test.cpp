#include "client/config/main_config.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/config/command_line_arguments.h"
#include "client/logging/logging.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

const std::string kAllAddresses =
    R"({"APIBaseURL":"https://api.file","EdgeAPIBaseURL":"https://edge.file",)"
    R"("LiveAPIBaseURL":"https://live.file","LiveEdgeAPIBaseURL":"https://liveedge.file"})";

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the configuration from a file of the test's own on every call, as the program reads its own.
class MainConfigTest : public ::testing::Test {
 protected:
  fs::path folder_ = fs::path(std::getenv("XDG_CONFIG_HOME")) / "main-config-test";
  fs::path file_ = folder_ / "client.json";

  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void writeConfiguration(const std::string& json) {
    std::ofstream(file_) << json;
    ::chmod(file_.c_str(), 0600);
  }

  static CommandLineArguments arguments(std::vector<std::string> options) {
    options.insert(options.begin(), "/home/ada/bin/Orvanta");
    return CommandLineArguments(std::move(options), "ada", "/home/ada/bin/Orvanta");
  }

  MainConfig config(const CommandLineArguments& arguments) {
    return MainConfig(arguments, [file = file_] { return ClientConfiguration::load(file); });
  }
};

using Getter = std::string (MainConfig::*)() const;
using Setter = void (MainConfig::*)(std::optional<std::string>);

struct AddressCase {
  const char* name;
  Getter getter;
  Setter setOverride;
  std::optional<std::string> override;
  std::string configuration;
  std::string expected;
};

TEST_F(MainConfigTest, EachAddressTakesOverrideThenFileThenFallback) {
  const std::string withoutLive = R"({"APIBaseURL":"https://api.file","EdgeAPIBaseURL":"https://edge.file"})";
  const std::string shortLive =
      R"({"APIBaseURL":"https://api.file","EdgeAPIBaseURL":"https://edge.file","LiveAPIBaseURL":"live",)"
      R"("LiveEdgeAPIBaseURL":""})";
  const AddressCase cases[] = {
      {"base: override", &MainConfig::BaseUrl, &MainConfig::setBaseUrlOverride, "https://api.override",
       kAllAddresses, "https://api.override"},
      {"base: file", &MainConfig::BaseUrl, &MainConfig::setBaseUrlOverride, std::nullopt, kAllAddresses,
       "https://api.file"},
      {"latency: override", &MainConfig::LatencyUrl, &MainConfig::setLatencyUrlOverride,
       "https://edge.override", kAllAddresses, "https://edge.override"},
      {"latency: file", &MainConfig::LatencyUrl, &MainConfig::setLatencyUrlOverride, std::nullopt,
       kAllAddresses, "https://edge.file"},
      {"live: override", &MainConfig::LiveBaseUrl, &MainConfig::setLiveBaseUrlOverride,
       "https://live.override", kAllAddresses, "https://live.override"},
      {"live: file", &MainConfig::LiveBaseUrl, &MainConfig::setLiveBaseUrlOverride, std::nullopt,
       kAllAddresses, "https://live.file"},
      {"live: falls back to base", &MainConfig::LiveBaseUrl, &MainConfig::setLiveBaseUrlOverride,
       std::nullopt, withoutLive, "https://api.file"},
      {"live: short file value falls back", &MainConfig::LiveBaseUrl, &MainConfig::setLiveBaseUrlOverride,
       std::nullopt, shortLive, "https://api.file"},
      {"live edge: override", &MainConfig::LiveEdgeUrl, &MainConfig::setLiveEdgeUrlOverride,
       "https://liveedge.override", kAllAddresses, "https://liveedge.override"},
      {"live edge: file", &MainConfig::LiveEdgeUrl, &MainConfig::setLiveEdgeUrlOverride, std::nullopt,
       kAllAddresses, "https://liveedge.file"},
      {"live edge: falls back to latency", &MainConfig::LiveEdgeUrl, &MainConfig::setLiveEdgeUrlOverride,
       std::nullopt, withoutLive, "https://edge.file"},
      {"live edge: empty file value falls back", &MainConfig::LiveEdgeUrl,
       &MainConfig::setLiveEdgeUrlOverride, std::nullopt, shortLive, "https://edge.file"},
  };
  auto commandLine = arguments({});
  for (const auto& c : cases) {
    writeConfiguration(c.configuration);
    auto mainConfig = config(commandLine);
    (mainConfig.*c.setOverride)(c.override);
    EXPECT_EQ((mainConfig.*c.getter)(), c.expected) << c.name;
  }
}

TEST_F(MainConfigTest, AnAddressCountsOnlyAboveFourCharacters) {
  writeConfiguration(kAllAddresses);
  struct Case {
    std::string override;
    std::string expected;
  };
  const Case cases[] = {
      {"", "https://api.file"},
      {"a", "https://api.file"},
      {"http", "https://api.file"},
      {"http:", "http:"},
      // Four characters in twelve bytes are still four characters.
      {"\u20ac\u20ac\u20ac\u20ac", "https://api.file"},
      {"\u20ac\u20ac\u20ac\u20ac\u20ac", "\u20ac\u20ac\u20ac\u20ac\u20ac"},
  };
  auto commandLine = arguments({});
  auto mainConfig = config(commandLine);
  for (const auto& c : cases) {
    mainConfig.setBaseUrlOverride(c.override);
    EXPECT_EQ(mainConfig.BaseUrl(), c.expected) << '"' << c.override << '"';
  }
  mainConfig.setBaseUrlOverride(std::nullopt);
  EXPECT_EQ(mainConfig.BaseUrl(), "https://api.file");
}

TEST_F(MainConfigTest, CommandLineOverridesApplyUntilReset) {
  writeConfiguration(kAllAddresses);
  auto commandLine = arguments({"api_base_url=https://api.cmd", "latency_api_url=https://edge.cmd",
                                "live_api_base_url=https://live.cmd", "live_edge_api_url="});
  auto mainConfig = config(commandLine);
  mainConfig.setLiveEdgeUrlOverride("https://liveedge.caller");
  mainConfig.applyCommandLineOverrides();
  EXPECT_EQ(mainConfig.BaseUrl(), "https://api.cmd");
  EXPECT_EQ(mainConfig.LatencyUrl(), "https://edge.cmd");
  EXPECT_EQ(mainConfig.LiveBaseUrl(), "https://live.cmd");
  // An empty option is present: it replaces the caller's override, and being too short it counts as missing.
  EXPECT_EQ(mainConfig.LiveEdgeUrl(), "https://liveedge.file");

  mainConfig.resetUrlOverrides();
  EXPECT_EQ(mainConfig.BaseUrl(), "https://api.file");
  EXPECT_EQ(mainConfig.LatencyUrl(), "https://edge.file");
  EXPECT_EQ(mainConfig.LiveBaseUrl(), "https://live.file");
  EXPECT_EQ(mainConfig.LiveEdgeUrl(), "https://liveedge.file");

  // Options that are absent leave the overrides as they were.
  auto partial = arguments({"latency_api_url=https://edge.cmd"});
  auto partialConfig = config(partial);
  partialConfig.setBaseUrlOverride("https://api.caller");
  partialConfig.applyCommandLineOverrides();
  EXPECT_EQ(partialConfig.BaseUrl(), "https://api.caller");
  EXPECT_EQ(partialConfig.LatencyUrl(), "https://edge.cmd");
}

TEST_F(MainConfigTest, TheConfigurationIsReadOnEveryCall) {
  auto commandLine = arguments({});
  auto mainConfig = config(commandLine);
  writeConfiguration(kAllAddresses);
  EXPECT_EQ(mainConfig.BaseUrl(), "https://api.file");
  writeConfiguration(R"({"APIBaseURL":"https://api.changed","EdgeAPIBaseURL":"https://edge.file"})");
  EXPECT_EQ(mainConfig.BaseUrl(), "https://api.changed");
}

TEST_F(MainConfigTest, InitialRequestDataIsByteExact) {
  struct Case {
    std::vector<std::string> options;
    std::string code;
    std::string body;
  };
  const Case cases[] = {
      {{}, "123456", R"({"code":"123456","server_tag":"default","include_brand_data":true})"},
      {{"server_tag=eu-2", "server_id=srv-9"},
       "123456",
       R"({"code":"123456","server_tag":"eu-2","include_brand_data":true,"server_id":"srv-9"})"},
      {{"server_id="},
       "1",
       R"({"code":"1","server_tag":"default","include_brand_data":true,"server_id":""})"},
      {{"server_tag="}, "1", R"({"code":"1","server_tag":"","include_brand_data":true})"},
      {{"server_tag=x=y"}, "a\"b", R"({"code":"a\"b","server_tag":"x=y","include_brand_data":true})"},
      // Bytes that are not UTF-8 cannot make the body unserialisable.
      {{"server_id=\xff"},
       "12\xc3",
       "{\"code\":\"12\xef\xbf\xbd\",\"server_tag\":\"default\","
       "\"include_brand_data\":true,\"server_id\":\"\xef\xbf\xbd\"}"},
  };
  for (const auto& c : cases) {
    auto commandLine = arguments(c.options);
    auto mainConfig = config(commandLine);
    EXPECT_EQ(mainConfig.InitialRequestData(c.code).dump(), c.body) << testing::PrintToString(c.options);
  }
  auto tagged = arguments({"server_tag=eu-2"});
  EXPECT_EQ(config(tagged).ServerTag(), "eu-2");
  auto untagged = arguments({});
  EXPECT_EQ(config(untagged).ServerTag(), "default");
}

TEST_F(MainConfigTest, OverridesMayBeSetAndReadFromManyThreads) {
  writeConfiguration(kAllAddresses);
  auto commandLine = arguments({"api_base_url=https://api.cmd"});
  auto mainConfig = config(commandLine);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&mainConfig, t] {
      for (int i = 0; i < 200; ++i) {
        if (t == 0)
          mainConfig.applyCommandLineOverrides();
        else if (t == 1)
          mainConfig.resetUrlOverrides();
        else
          mainConfig.setBaseUrlOverride("https://api.thread" + std::to_string(t));
        auto url = mainConfig.BaseUrl();
        EXPECT_TRUE(url == "https://api.cmd" || url == "https://api.file" ||
                    url.rfind("https://api.thread", 0) == 0)
            << url;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
}

// How many times the log files of this test run (the child processes' among them) hold `line`.
std::size_t occurrencesInLogFiles(const std::string& line) {
  auto url = Logging::logFileURL();
  if (!url)
    return 0;
  std::size_t count = 0;
  for (const auto& file : fs::directory_iterator(url->parent_path())) {
    std::string text = readFile(file.path());
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
      ++count;
  }
  return count;
}

TEST_F(MainConfigTest, MissingRequiredAddressStopsTheProgramWithTheFatalText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    Getter getter;
    std::string configuration;
    std::string message;
  };
  const Case cases[] = {
      {"base without APIBaseURL", &MainConfig::BaseUrl, R"({"EdgeAPIBaseURL":"https://edge.file"})",
       "Missing or empty configuration key 'APIBaseURL'. Application cannot continue."},
      {"live base without APIBaseURL", &MainConfig::LiveBaseUrl,
       R"({"APIBaseURL":"abc","EdgeAPIBaseURL":"https://edge.file"})",
       "Missing or empty configuration key 'APIBaseURL'. Application cannot continue."},
      {"live edge without EdgeAPIBaseURL", &MainConfig::LiveEdgeUrl, R"({"APIBaseURL":"https://api.file"})",
       "Missing or empty configuration key 'EdgeAPIBaseURL'. Application cannot continue."},
  };
  for (const auto& c : cases) {
    const std::string logged = "[MainConfig] [F] " + c.message + "\n";
    std::size_t before = occurrencesInLogFiles(logged);
    EXPECT_EXIT(
        {
          writeConfiguration(c.configuration);
          auto commandLine = arguments({});
          auto mainConfig = config(commandLine);
          (void)(mainConfig.*c.getter)();
        },
        testing::ExitedWithCode(1), testing::HasSubstr(c.message))
        << c.name;
    // The child logged the text at fatal level and let it reach its log file before it ended.
    EXPECT_EQ(occurrencesInLogFiles(logged), before + 1) << c.name;
  }
}

// The start-up check names the first required key that neither the command line nor the file gives, by the
// same length rule the addresses are read by, and stops nothing itself.
TEST_F(MainConfigTest, TheStartUpCheckNamesTheFirstMissingRequiredKey) {
  struct Case {
    const char* name;
    std::string configuration;
    std::vector<std::string> options;
    std::optional<std::string> missing;
  };
  const Case cases[] = {
      {"everything", kAllAddresses, {}, std::nullopt},
      {"only the two required ones",
       R"({"APIBaseURL":"https://a.b","EdgeAPIBaseURL":"https://e.b"})",
       {},
       std::nullopt},
      {"empty file", "{}", {}, "APIBaseURL"},
      {"not JSON", "nothing", {}, "APIBaseURL"},
      {"base too short", R"({"APIBaseURL":"abcd","EdgeAPIBaseURL":"https://e.b"})", {}, "APIBaseURL"},
      {"edge missing", R"({"APIBaseURL":"https://a.b"})", {}, "EdgeAPIBaseURL"},
      {"edge given on the command line",
       R"({"APIBaseURL":"https://a.b"})",
       {"latency_api_url=https://e.cmd"},
       std::nullopt},
      {"both on the command line",
       "{}",
       {"api_base_url=https://a.cmd", "latency_api_url=https://e.cmd"},
       std::nullopt},
      {"a too short option does not count",
       R"({"EdgeAPIBaseURL":"https://e.b"})",
       {"api_base_url=abc"},
       "APIBaseURL"},
  };
  for (const auto& c : cases) {
    writeConfiguration(c.configuration);
    auto commandLine = arguments(c.options);
    EXPECT_EQ(config(commandLine).missingRequiredKey(), c.missing) << c.name;
  }
}

}  // namespace
}  // namespace orvanta
