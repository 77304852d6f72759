#include "client/framework/storage/client_configuration.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

// A test key, used nowhere else.
constexpr const char* kPiece1 = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr const char* kPiece2 = "1234567890ABCDEF1234567890abcdef";

class ClientConfigurationTest : public ::testing::Test {
 protected:
  std::filesystem::path folder_ =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "client-config-test";
  std::filesystem::path file_ = folder_ / "client.json";

  void SetUp() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const std::string& data, mode_t mode = 0600) {
    std::ofstream(file_) << data;
    ::chmod(file_.c_str(), mode);
  }
};

TEST_F(ClientConfigurationTest, ReadsKeyPiecesAndTarselMark) {
  write(std::string(R"({"signatureKeyPiece1":")") + kPiece1 + R"(","signatureKeyPiece2":")" + kPiece2 +
        R"(","UsedInTarsel":true})");
  auto configuration = ClientConfiguration::load(file_);
  ASSERT_TRUE(configuration.signatureKeyPieces);
  EXPECT_EQ(configuration.signatureKeyPieces->first, kPiece1);
  EXPECT_EQ(configuration.signatureKeyPieces->second, kPiece2);
  EXPECT_TRUE(configuration.usedInTarsel);
}

TEST_F(ClientConfigurationTest, ReadsTheFourBaseAddressesAndRefusesOtherValueTypes) {
  write(R"({"APIBaseURL":"https://api.test","EdgeAPIBaseURL":"https://edge.test",)"
        R"("LiveAPIBaseURL":"","LiveEdgeAPIBaseURL":42})");
  test::LogCapture capture;
  auto configuration = ClientConfiguration::load(file_);
  EXPECT_EQ(configuration.apiBaseURL, "https://api.test");
  EXPECT_EQ(configuration.edgeAPIBaseURL, "https://edge.test");
  // An empty text is still a text here; whether it is long enough is for the reader of the addresses.
  EXPECT_EQ(configuration.liveAPIBaseURL, "");
  EXPECT_FALSE(configuration.liveEdgeAPIBaseURL);
  EXPECT_TRUE(capture.waitForContaining("ClientConfiguration", "LiveEdgeAPIBaseURL is not a text; ignored"));
}

TEST_F(ClientConfigurationTest, ReadsCrashAndUpdateSettingsOnlyAsNonEmptyTexts) {
  write(R"({"CrashReportDSN":"https://k@crash.example/1","UpdateFeedURL":"","UpdatePublicEDKey":7})");
  auto configuration = ClientConfiguration::load(file_);
  EXPECT_EQ(configuration.crashReportDSN, "https://k@crash.example/1");
  EXPECT_FALSE(configuration.updateFeedURL);
  EXPECT_FALSE(configuration.updatePublicKey);

  write(R"({"UpdateFeedURL":"https://updates.example/feed.xml","UpdatePublicEDKey":"a2V5"})");
  configuration = ClientConfiguration::load(file_);
  EXPECT_FALSE(configuration.crashReportDSN);
  EXPECT_EQ(configuration.updateFeedURL, "https://updates.example/feed.xml");
  EXPECT_EQ(configuration.updatePublicKey, "a2V5");
}

TEST_F(ClientConfigurationTest, ReadsTheRecorderExecutableOnlyAsANonEmptyText) {
  write(R"({"RecorderExecutable":"/opt/orvanta/libexec/Kestrix"})");
  EXPECT_EQ(ClientConfiguration::load(file_).recorderExecutable, "/opt/orvanta/libexec/Kestrix");
  for (const char* data : {R"({"RecorderExecutable":""})", R"({"RecorderExecutable":["/bin/sh"]})"}) {
    write(data);
    EXPECT_FALSE(ClientConfiguration::load(file_).recorderExecutable) << data;
  }
}

TEST_F(ClientConfigurationTest, ReadsTheAgentKeysOnlyAsNonEmptyTexts) {
  write(R"({"TarselSocketURL":"wss://agent.test","SUPPORT_APP_FOR_TARSEL_BUNDLE_ID":"com.test.app",)"
        R"("WakeString":"","LaunchUnitName":3})");
  auto configuration = ClientConfiguration::load(file_);
  EXPECT_EQ(configuration.tarselSocketURL, "wss://agent.test");
  EXPECT_EQ(configuration.supportAppForTarselBundleId, "com.test.app");
  EXPECT_FALSE(configuration.wakeString);
  EXPECT_FALSE(configuration.launchUnitName);
}

TEST_F(ClientConfigurationTest, ReadsPinnedDigestsAndTrustAnchors) {
  write(R"({"PinnedKeyDigests":"AB,CD","ExtraTrustAnchorsPEM":"-----BEGIN CERTIFICATE-----\nx"})");
  auto configuration = ClientConfiguration::load(file_);
  EXPECT_EQ(configuration.pinnedKeyDigests, "AB,CD");
  EXPECT_EQ(configuration.extraTrustAnchorsPem, "-----BEGIN CERTIFICATE-----\nx");

  write(R"({"PinnedKeyDigests":["AB"]})");
  EXPECT_FALSE(ClientConfiguration::load(file_).pinnedKeyDigests);
}

TEST_F(ClientConfigurationTest, UnusableFilesGiveNoKeysAndSayWhy) {
  struct Case {
    const char* name;
    std::string data;
    mode_t mode;
    const char* logged;  // nothing when the case is silent
  };
  const std::string goodPieces = std::string(R"("APIBaseURL":"https://api.test","signatureKeyPiece1":")") +
                                 kPiece1 + R"(","signatureKeyPiece2":")" + kPiece2 + "\"";
  const Case cases[] = {
      {"writable by the group", "{" + goodPieces + "}", 0620, "may be written by other users"},
      {"writable by anyone", "{" + goodPieces + "}", 0606, "may be written by other users"},
      {"not JSON", "{" + goodPieces, 0600, "does not hold a JSON object"},
      {"nested too deeply",
       "{" + goodPieces + R"(,"x":)" + std::string(1000, '[') + std::string(1000, ']') + "}", 0600,
       "does not hold a JSON object"},
      {"short piece", std::string(R"({"signatureKeyPiece1":"0f1e","signatureKeyPiece2":")") + kPiece2 + "\"}",
       0600, "must both be 32 hex digits"},
      {"one piece", std::string(R"({"signatureKeyPiece1":")") + kPiece1 + "\"}", 0600,
       "must both be 32 hex digits"},
      {"not hex",
       R"({"signatureKeyPiece1":"zz1e2d3c4b5a69788796a5b4c3d2e1f0","signatureKeyPiece2":"zz1e2d3c4b5a69788796a5b4c3d2e1f0"})",
       0600, "must both be 32 hex digits"},
      {"no pieces", R"({"UsedInTarsel":"yes"})", 0600, nullptr},
  };
  for (const auto& c : cases) {
    write(c.data, c.mode);
    test::LogCapture capture;
    auto configuration = ClientConfiguration::load(file_);
    EXPECT_FALSE(configuration.signatureKeyPieces) << c.name;
    EXPECT_FALSE(configuration.usedInTarsel) << c.name;
    if (c.mode != 0600) {
      EXPECT_FALSE(configuration.apiBaseURL) << c.name;
    }
    if (c.logged != nullptr) {
      EXPECT_TRUE(capture.waitForContaining("ClientConfiguration", c.logged)) << c.name;
    }
    // The pieces never reach the log, whatever went wrong.
    for (const auto& entry : capture.entries()) {
      EXPECT_EQ(entry.message.find(kPiece1), std::string::npos) << c.name;
      EXPECT_EQ(entry.message.find(kPiece2), std::string::npos) << c.name;
    }
  }
}

TEST_F(ClientConfigurationTest, MissingFileIsEmptyAndEnvironmentChoosesTheFile) {
  auto configuration = ClientConfiguration::load(folder_ / "absent.json");
  EXPECT_FALSE(configuration.signatureKeyPieces);

  const char* previous = std::getenv("ORVANTA_CLIENT_CONFIG");
  std::string saved = previous ? previous : "";
  setenv("ORVANTA_CLIENT_CONFIG", file_.c_str(), 1);
  EXPECT_EQ(ClientConfiguration::defaultFile(), file_);
  if (previous)
    setenv("ORVANTA_CLIENT_CONFIG", saved.c_str(), 1);
  else
    unsetenv("ORVANTA_CLIENT_CONFIG");
}

// The example shipped with the package has comment lines; a comment is a whole line, so "//" inside a value
// stays part of it, and a line that only starts a comment after other text is no comment.
TEST_F(ClientConfigurationTest, CommentLinesAreSkippedAndValuesKeepTheirSlashes) {
  struct Case {
    const char* name;
    std::string data;
    std::optional<std::string> api;
  };
  const Case cases[] = {
      {"comment lines around and inside the object",
       "// Orvanta's client configuration\n{\n  // where requests go\n  \"APIBaseURL\": "
       "\"https://api.test\"\n"
       "\t// trailing\n}\n// end",
       "https://api.test"},
      {"a value holding //", R"({"APIBaseURL": "https://api.test//x"})", "https://api.test//x"},
      {"a comment with an unbalanced quote and brackets",
       "{\n// say \"{{{[[[ here\n\"APIBaseURL\": \"https://api.test\"}", "https://api.test"},
      {"a comment after a value on the same line", "{\"APIBaseURL\": \"https://api.test\" // no\n}",
       std::nullopt},
      {"a lone slash line", "{\n/\n\"APIBaseURL\": \"https://api.test\"}", std::nullopt},
      {"carriage returns", "// a\r\n{\"APIBaseURL\": \"https://api.test\"}\r\n", "https://api.test"},
  };
  for (const auto& c : cases) {
    write(c.data);
    ClientConfiguration::FileReading reading;
    EXPECT_EQ(ClientConfiguration::load(file_, &reading).apiBaseURL, c.api) << c.name;
    EXPECT_EQ(reading.result, c.api ? ClientConfiguration::FileReading::Result::read
                                    : ClientConfiguration::FileReading::Result::ignored)
        << c.name;
  }
}

// What the start-up window names for each file: not found, ignored with the logged reason, or read.
TEST_F(ClientConfigurationTest, EachReadingSaysWhatBecameOfTheFile) {
  using Result = ClientConfiguration::FileReading::Result;
  struct Case {
    const char* name;
    std::optional<std::string> data;
    mode_t mode;
    Result result;
    const char* reason;
  };
  const Case cases[] = {
      {"absent", std::nullopt, 0600, Result::notFound, ""},
      {"read", R"({"APIBaseURL":"https://api.test"})", 0600, Result::read, ""},
      {"an empty object is read", "{}", 0600, Result::read, ""},
      {"not JSON", "APIBaseURL=https://api.test", 0600, Result::ignored, "does not hold a JSON object"},
      {"writable by others", "{}", 0666, Result::ignored, "may be written by other users"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(file_);
    if (c.data)
      write(*c.data, c.mode);
    ClientConfiguration::FileReading reading;
    ClientConfiguration::load(file_, &reading);
    EXPECT_EQ(reading.file, file_) << c.name;
    EXPECT_EQ(reading.result, c.result) << c.name;
    EXPECT_NE(reading.reason.find(c.reason), std::string::npos) << c.name << ": " << reading.reason;
  }
}

}  // namespace
}  // namespace orvanta
