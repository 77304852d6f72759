#include "platform/crash/crash_reporter.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "platform/crash/crash_dsn.h"
#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"
#include "tests/peer/tls_peer.h"

namespace platform::crash {
namespace {

using namespace std::chrono_literals;

std::filesystem::path freshFolder(const std::string& name) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  auto folder = std::filesystem::path(cache != nullptr ? cache : "/tmp") / name;
  std::filesystem::remove_all(folder);
  return folder;
}

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CrashDsnTest, AcceptsOnlyHttpsAddressesWithKeyAndProject) {
  struct Case {
    const char* text;
    bool accepted;
    const char* storeUrl;
  };
  const Case cases[] = {
      {"https://abc123@crash.example.com/42", true, "https://crash.example.com:443/api/42/store/"},
      {"https://abc123@127.0.0.1:8443/7/", true, "https://127.0.0.1:8443/api/7/store/"},
      {"http://abc123@crash.example.com/42", false, ""},
      {"https://crash.example.com/42", false, ""},
      {"https://abc123@crash.example.com/", false, ""},
      {"https://abc123@crash.example.com:0/4", false, ""},
      {"https://abc123@crash.example.com:99999/4", false, ""},
      {"https://a/b@crash.example.com/4", false, ""},
      {"https://abc@host/../x", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto dsn = CrashDsn::parse(c.text);
    ASSERT_EQ(dsn.has_value(), c.accepted);
    if (dsn)
      EXPECT_EQ(dsn->storeUrl(), c.storeUrl);
  }
}

TEST(CrashSpoolTest, DecodesCrashFilesAndRejectsDamagedOnes) {
  const auto crash = decodeSpooledReport(
      "crash-12.crash",
      "{\"signal\":11,\"signalName\":\"SIGSEGV\",\"tags\":{\"pid\":\"12\"}}\nframe one\nframe\x01two\n",
      "prod");
  ASSERT_TRUE(crash);
  EXPECT_EQ((*crash)["level"], "fatal");
  EXPECT_EQ((*crash)["signal"]["name"], "SIGSEGV");
  EXPECT_EQ((*crash)["tags"]["pid"], "12");
  EXPECT_EQ((*crash)["backtrace"], nlohmann::json::array({"frame one", "frame?two"}));

  const std::pair<const char*, const char*> damaged[] = {
      {"crash-1.crash", ""},
      {"crash-1.crash", "{\"signal\":\"11\",\"signalName\":\"SIGSEGV\",\"tags\":{}}\n"},
      {"crash-1.crash", "{\"signal\":11,\"tags\":{}}\n"},
      {"crash-1.crash", "not json\n"},
      {"event-1.json", "{\"level\":\"error\"}"},
      {"event-1.json", "[1,2]"},
      {"other.txt", "{}"},
  };
  for (const auto& [name, contents] : damaged) {
    SCOPED_TRACE(contents);
    EXPECT_FALSE(decodeSpooledReport(name, contents, "prod"));
  }
}

TEST(CrashReporterTest, CapturedErrorsAreSpooledPrivatelyWithTags) {
  const auto folder = freshFolder("capture-spool");
  CrashReporter reporter(folder);
  reporter.setTag("component", "PKG");
  reporter.setTag("component", "PKG in TARSEL");
  reporter.captureError("Socket Service", -1, {{"message", std::string("broken \xff text")}});
  const auto files = reporter.spool().files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(std::filesystem::status(files[0]).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto event = nlohmann::json::parse(readWhole(files[0]));
  EXPECT_EQ(event["error"]["domain"], "Socket Service");
  EXPECT_EQ(event["error"]["code"], -1);
  EXPECT_EQ(event["tags"], nlohmann::json({{"component", "PKG in TARSEL"}}));
  EXPECT_EQ(event["level"], "error");
}

TEST(CrashReporterTest, SpoolRefusesAFolderOfSomeoneElseOrALink) {
  const auto target = freshFolder("link-target");
  std::filesystem::create_directories(target);
  const auto link = freshFolder("link-spool");
  std::filesystem::create_directory_symlink(target, link);
  CrashReporter reporter(link);
  reporter.captureError("Component", -1, {{"message", "m"}});
  EXPECT_TRUE(std::filesystem::is_empty(target));
}

// A real invalid write; the undefined-behaviour check is off here so the signal itself is what arrives.
__attribute__((noinline, no_sanitize("undefined"))) void writeThroughNull() {
  volatile int* nothing = nullptr;
  *nothing = 1;
}

// The child sets tags and dereferences a null pointer; the parent finds what the handler left.
TEST(CrashReporterDeathTest, FatalSignalLeavesASpoolFileAndEndsByTheSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* cache = std::getenv("XDG_CACHE_HOME");
  ASSERT_NE(cache, nullptr);
  const auto folder = std::filesystem::path(cache) / "death-spool";
  std::filesystem::remove_all(folder);
  EXPECT_EXIT(
      {
        CrashReporter reporter(folder);
        reporter.setTag("component", "PKG");
        reporter.setTag("pin", "**34 (6)");
        CrashReporterOptions options;
        reporter.start(options);
        writeThroughNull();
      },
      testing::KilledBySignal(SIGSEGV), "");
  CrashSpool spool(folder);
  const auto files = spool.files();
  ASSERT_EQ(files.size(), 1u);
  const auto event = decodeSpooledReport(files[0].filename().string(), readWhole(files[0]), "prod");
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["signal"]["number"], SIGSEGV);
  EXPECT_EQ((*event)["signal"]["name"], "SIGSEGV");
  EXPECT_EQ((*event)["tags"], nlohmann::json({{"component", "PKG"}, {"pin", "**34 (6)"}}));
  EXPECT_FALSE((*event)["backtrace"].empty());
}

class CrashUploadTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificates_ = new std::string();
    peer_ = new orvanta::test::PeerProcess();
    ASSERT_TRUE(orvanta::test::startTlsPeer(*peer_, certificates_));
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete certificates_;
    peer_ = nullptr;
  }

  // The test server's certificate is self-signed: it is pinned, as a deployment would pin its own.
  static net::ConnectionOptions pinnedConnection() {
    const std::string pem = orvanta::test::readFile(*certificates_ + "/server.pem");
    std::string body;
    std::istringstream lines(pem);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("-----", 0) != 0)
        body += line;
    }
    const auto der = orvanta::base64Decode(body).value_or(std::vector<uint8_t>{});
    net::ConnectionOptions connection;
    connection.tls.verifyPeer = false;
    connection.tls.serverCertificateCheck = [der](const std::string&,
                                                  const std::vector<net::DerCertificate>& chain) {
      return !chain.empty() && chain[0] == der;
    };
    return connection;
  }

  static nlohmann::json receivedEvents() {
    net::HttpRequest request;
    request.url = peer_->url() + "/crash-events";
    std::promise<std::string> body;
    auto future = body.get_future();
    auto call =
        net::sendHttpRequest(std::move(request), [&body](net::HttpResponse r) { body.set_value(r.body); });
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return nlohmann::json::parse(future.get(), nullptr, false);
  }

  static void waitForUploads(CrashReporter& reporter) {
    std::promise<void> done;
    auto future = done.get_future();
    reporter.whenUploadsFinished([&done] { done.set_value(); });
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
  }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
  static inline std::string* certificates_ = nullptr;
};

TEST_F(CrashUploadTest, NextStartUploadsTheSpoolToTheDsnAndEmptiesIt) {
  const auto folder = freshFolder("upload-spool");
  {
    CrashReporter earlier(folder);
    earlier.setTag("component", "PKG");
    earlier.captureError("Socket Service", -1, {{"message", "lost"}});
  }
  std::ofstream(folder / "crash-4242.crash")
      << "{\"signal\":6,\"signalName\":\"SIGABRT\",\"tags\":{\"component\":\"PKG\"}}\nframe\n";
  const auto before = receivedEvents().size();

  CrashReporter reporter(folder);
  CrashReporterOptions options;
  options.dsn = "https://publickey1@127.0.0.1:" + std::to_string(peer_->tlsPort()) + "/42";
  options.installSignalHandler = false;
  options.connection = pinnedConnection();
  reporter.start(options);
  waitForUploads(reporter);

  const auto events = receivedEvents();
  ASSERT_EQ(events.size(), before + 2);
  std::set<std::string> levels;
  for (std::size_t i = before; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["project"], "42");
    EXPECT_EQ(events[i]["headers"]["x-crash-auth"], "key=publickey1");
    const auto event = nlohmann::json::parse(events[i]["body"].get<std::string>());
    levels.insert(event["level"].get<std::string>());
    EXPECT_EQ(event["tags"]["component"], "PKG");
  }
  EXPECT_EQ(levels, (std::set<std::string>{"error", "fatal"}));
  EXPECT_TRUE(reporter.spool().files().empty());
}

TEST_F(CrashUploadTest, NothingIsSentWithoutAUsableDsn) {
  const auto folder = freshFolder("no-dsn-spool");
  for (const std::string& dsn :
       {std::string(), "http://publickey1@127.0.0.1:" + std::to_string(peer_->port()) + "/42"}) {
    SCOPED_TRACE(dsn);
    CrashReporter reporter(folder);
    reporter.captureError("Component", -1, {{"message", "kept"}});
    const auto before = receivedEvents().size();
    CrashReporterOptions options;
    options.dsn = dsn;
    options.installSignalHandler = false;
    reporter.start(options);
    waitForUploads(reporter);
    EXPECT_EQ(receivedEvents().size(), before);
    EXPECT_FALSE(reporter.spool().files().empty());
  }
}

}  // namespace
}  // namespace platform::crash
