#include "client/framework/crypto/request_signature.h"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "client/framework/crypto/aes256.h"
#include "client/framework/crypto/crypto_helpers.h"
#include "client/framework/storage/user_defaults.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using std::chrono::seconds;
using TimePoint = std::chrono::system_clock::time_point;

// A test key, used nowhere else; its combined key text is 1d2a7b44dbf1a49795a2f3cc53792c1f.
const ClientConfiguration::KeyPieces kTestPieces{"0f1e2d3c4b5a69788796a5b4c3d2e1f0",
                                                 "1234567890abcdef1234567890abcdef"};
const std::string kTestKeyText = "1d2a7b44dbf1a49795a2f3cc53792c1f";

std::vector<uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string text(const std::vector<uint8_t>& data) {
  return {data.begin(), data.end()};
}

// What the back end sends: the clear JSON enciphered under the request's vector, as Base64.
std::vector<uint8_t> securedAnswer(std::string_view json, const RequestIV& iv) {
  auto cipher =
      std::get<AES256>(AES256::make(bytes(kTestKeyText), std::vector<uint8_t>(iv.begin(), iv.end())));
  return bytes(base64Encode(std::get<std::vector<uint8_t>>(cipher.encrypt(bytes(json)))));
}

class RequestSignerTest : public ::testing::Test {
 protected:
  RequestSigner signer_{[] { return std::optional(kTestPieces); }, [this] { return now_.load(); }};
  std::atomic<TimePoint> now_{TimePoint(seconds(1700000000))};
};

TEST_F(RequestSignerTest, HeaderLayoutMatchesAnIndependentDigest) {
  // Digest computed outside this code base for the body below, hour 472222 and the test key.
  auto header = *signer_.sign(R"({"code":"123456789"})");
  ASSERT_EQ(header.value.size(), 163u);
  EXPECT_EQ(header.value.substr(0, 130),
            "5-befa25ba-"
            "ad417435c9131934125cc49e3f56a5a9e82e73c7e9bbdaa3b7f584fc26d4af196790dd1bc3cf9ad4ba2c57b93af44b"
            "f7b40225274c105682bc23e0e");
  EXPECT_EQ(header.value.substr(130, 1), "-");
  EXPECT_EQ(header.value.substr(131), hexString(std::vector<uint8_t>(header.iv.begin(), header.iv.end())));

  for (const char* body : {"", "{}", "x", "\xc3\xa9t\xc3\xa9"}) {
    auto value = signer_.sign(body)->value;
    ASSERT_EQ(value.size(), 163u) << body;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i == 1 || i == 10 || i == 130)
        EXPECT_EQ(value[i], '-') << i;
      else
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(value[i])) && !std::isupper(value[i])) << i;
    }
  }
}

TEST_F(RequestSignerTest, HourNumberChangesOnlyAtHourBoundaries) {
  const std::string body = R"({"code":"123456789"})";
  const auto hour = TimePoint(seconds(472222LL * 3600));
  auto signAt = [&](TimePoint when) {
    now_ = when;
    return *signer_.sign(body);
  };
  auto first = signAt(hour);
  auto last = signAt(hour + std::chrono::milliseconds(3599999));
  auto next = signAt(hour + seconds(3600));

  EXPECT_EQ(first.value.substr(0, 130), last.value.substr(0, 130));
  EXPECT_NE(first.value.substr(131), last.value.substr(131));  // a fresh vector each time
  EXPECT_NE(first.value.substr(0, 130), next.value.substr(0, 130));

  auto expected = hmacSHA512Hex(kTestKeyText, body + ".472223");
  expected.insert(1, "-");
  expected.insert(10, "-");
  EXPECT_EQ(next.value.substr(0, 130), expected);
}

TEST_F(RequestSignerTest, AnswerIsDecodedWithItsOwnRequestVector) {
  auto header = *signer_.sign("{}");
  EXPECT_EQ(text(signer_.decode(securedAnswer(R"({"ok":true})", header.iv), header.iv)), R"({"ok":true})");
  // Callers that keep no vector get the one of the latest header.
  EXPECT_EQ(text(signer_.decode(securedAnswer(R"({"ok":true})", header.iv))), R"({"ok":true})");
}

TEST_F(RequestSignerTest, OverlappingRequestsEachDecodeWithTheirVector) {
  const std::string answerA = R"({"request":"first poll","consent":false})";
  const std::string answerB = R"({"request":"second poll","consent":true})";
  auto headerA = *signer_.sign(R"({"poll":1})");
  auto headerB = *signer_.sign(R"({"poll":2})");
  ASSERT_NE(headerA.iv, headerB.iv);

  // The answers arrive in the other order.
  EXPECT_EQ(text(signer_.decode(securedAnswer(answerB, headerB.iv), headerB.iv)), answerB);
  EXPECT_EQ(text(signer_.decode(securedAnswer(answerA, headerA.iv), headerA.iv)), answerA);

  // With the process-wide vector the first answer's first block comes out wrong: the fault a shared vector
  // had.
  auto mixedUp = text(signer_.decode(securedAnswer(answerA, headerA.iv)));
  EXPECT_NE(mixedUp, answerA);
  EXPECT_EQ(mixedUp.substr(16), answerA.substr(16));
}

TEST_F(RequestSignerTest, AnswersThatAreNotSecuredComeBackUnchanged) {
  auto header = *signer_.sign("{}");
  auto valid = securedAnswer(R"({"ok":true})", header.iv);
  auto withLineBreak = valid;
  withLineBreak.push_back('\n');
  auto badPadding = bytes(base64Encode(std::vector<uint8_t>(32, 0x41)));
  const std::vector<std::vector<uint8_t>> inputs = {
      bytes(R"({"ok":true})"),                              // plain JSON
      withLineBreak,                                        // Base64 with a trailing line break
      bytes(base64Encode(std::vector<uint8_t>(17, 0x01))),  // not a whole number of blocks
      badPadding,                                           // padding does not check out
      {},                                                   // empty body
      bytes("not base64!"),
  };
  for (const auto& input : inputs)
    EXPECT_EQ(signer_.decode(input, header.iv), input) << text(input);
}

TEST(RequestSignerWithoutKeysTest, SignsAnywayAndLeavesAnswersAlone) {
  RequestSigner signer([] { return std::optional<ClientConfiguration::KeyPieces>(); },
                       [] { return std::chrono::system_clock::now(); });
  test::LogCapture capture;
  auto header = *signer.sign("{}");
  EXPECT_EQ(header.value.size(), 163u);
  EXPECT_TRUE(capture.waitFor("Utilities", "Request signature key pieces are not configured"));
  auto answer = securedAnswer(R"({"ok":true})", header.iv);
  EXPECT_EQ(signer.decode(answer, header.iv), answer);
}

TEST_F(RequestSignerTest, LogsTheBodySizeNeverTheBody) {
  test::LogCapture capture;
  const std::string body = R"({"code":"987654321","token":"s3cr3t-t0ken"})";
  signer_.sign(body);
  EXPECT_TRUE(capture.waitFor("Utilities", "Body: " + std::to_string(body.size()) + " bytes"));
  for (const auto& entry : capture.entries()) {
    EXPECT_EQ(entry.message.find("987654321"), std::string::npos);
    EXPECT_EQ(entry.message.find("s3cr3t"), std::string::npos);
  }
}

TEST_F(RequestSignerTest, FirstDefaultVectorIsMadeOnceUnderConcurrentUse) {
  std::vector<RequestIV> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = *signer_.currentRequestIV(); });
  for (auto& thread : threads)
    thread.join();
  for (const auto& iv : seen)
    EXPECT_EQ(iv, seen.front());
}

class DeviceSignatureIDTest : public ::testing::Test {
 protected:
  std::filesystem::path folder_ = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "device-signature";
  void SetUp() override { std::filesystem::remove_all(folder_); }
  void TearDown() override { std::filesystem::remove_all(folder_); }
};

TEST_F(DeviceSignatureIDTest, StableAcrossCallsAndRenewedAfterRemoval) {
  UserDefaults defaults(folder_ / "defaults.json");
  const std::string first = deviceSignatureID(defaults);
  EXPECT_TRUE(std::regex_match(
      first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << first;
  EXPECT_EQ(deviceSignatureID(defaults), first);
  // Another process (a new store on the same file) sees the same identifier.
  UserDefaults again(folder_ / "defaults.json");
  EXPECT_EQ(deviceSignatureID(again), first);
  EXPECT_EQ(again.string("com.orvanta.support.deviceSigId"), first);

  ASSERT_TRUE(defaults.remove("com.orvanta.support.deviceSigId"));
  const std::string renewed = deviceSignatureID(defaults);
  EXPECT_NE(renewed, first);
  EXPECT_EQ(deviceSignatureID(defaults), renewed);
}

TEST(DeviceSignatureIDStandardTest, LivesInTheUsersConfigurationFolder) {
  const std::string id = deviceSignatureID();
  EXPECT_EQ(deviceSignatureID(), id);
  auto file = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "orvanta" / "defaults.json";
  EXPECT_EQ(UserDefaults(file).string("com.orvanta.support.deviceSigId"), id);
}

}  // namespace
}  // namespace orvanta
