// The agent program itself, as a person starts it: under Xvfb, on the session bus of dbus-run-session or a
// private one, against the local service of tests/peer (its REST back end and its "/client" socket). What the
// service learns of this desktop and machine comes from the program's own start-up code, and its windows do
// not wait for a keyring that never answers.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent/service/password_manager.h"
#include "tests/integration/x11_test_support.h"
#include "tests/peer/agent_backend_peer.h"
#include "tests/peer/agent_socket_peer.h"
#include "tests/support/agent_program_run.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::test::eventually;

// The agent against both peers, with a stored group key the back end accepts, so it connects at start.
class AgentProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    ASSERT_TRUE(run_.ready());
    ASSERT_TRUE(socket_.start());
    ASSERT_TRUE(backend_.start());
    // The support client the agent starts: a stand-in of its own, so other tests' copies are not counted.
    fs::copy_file(ORVANTA_FAKE_SUPPORT_CLIENT, run_.root() / "client");
    settings_ = {{"APIBaseURL", backend_.baseUrl()},
                 {"TarselSocketURL", socket_.url()},
                 {"signatureKeyPiece1", orvanta::test::kAgentTestKeyPiece1},
                 {"signatureKeyPiece2", orvanta::test::kAgentTestKeyPiece2},
                 {"ExtraTrustAnchorsPEM", backend_.caPem()},
                 {"SUPPORT_APP_FOR_TARSEL_BUNDLE_ID", (run_.root() / "client").string()}};
    run_.writeSettings(settings_);
    run_.writeConfig({{"enableLog", "true"}, {"groupKey", "GROUP-KEY-program-test"}});
  }

  void startXvfb(const std::vector<std::string>& arguments = {}) {
    std::string error;
    ASSERT_TRUE(xvfb_.start(error, arguments)) << error;
  }

  // Starts the agent once its key check is scripted; the handshake it then sends.
  nlohmann::ordered_json startAndShakeHands(std::size_t handshakesBefore = 0) {
    backend_.script(
        {{"route", "uat/validateGroupKey"}, {"json", {{"id", 7}, {"Name", "Ann"}, {"OrganizationId", 42}}}});
    if (systemCertificates_.empty()) {
      pid_ = run_.start(ORVANTA_TARSEL_PROGRAM);
    } else {
      // In a mount namespace of its own, whose system certificate folder holds only the given authorities.
      pid_ = run_.start("/usr/bin/unshare",
                        {"-m", "--propagation", "private", "/bin/sh", "-c",
                         "mount --bind \"$0\" /etc/ssl/certs && exec \"$1\" fileLogsLevel=Trace",
                         systemCertificates_.string(), ORVANTA_TARSEL_PROGRAM});
    }
    EXPECT_GT(pid_, 0);
    auto handshakes = socket_.waitForMessages("handshake", handshakesBefore + 1, 60s);
    if (handshakes.size() <= handshakesBefore) {
      ADD_FAILURE() << "no handshake; the agent's log:\n" << run_.log();
      return nlohmann::ordered_json::object();
    }
    return handshakes[handshakesBefore];
  }

  nlohmann::json settings_;
  // When set, the agent sees this folder as the system's certificate folder.
  fs::path systemCertificates_;
  orvanta::test::AgentSocketPeer socket_;
  orvanta::test::AgentBackendPeer backend_;
  orvanta::test::XvfbServer xvfb_;
  // Last, so the agent ends before its display and its peers.
  orvanta::test::AgentProgramRun run_;
  pid_t pid_ = -1;
};

TEST_F(AgentProgramTest, TheDeviceSignatureIsSetAndStaysTheSameAcrossRuns) {
  startXvfb();
  const auto first = startAndShakeHands();
  ASSERT_TRUE(first.contains("data"));
  const std::string signature = first["data"].value("deviceSignature", "");
  EXPECT_FALSE(signature.empty());
  // Where the board's serial is not readable (any user but root, and many machines), the machine's own id
  // for the agent stands in.
  if (!PasswordManager::readHardwareSerial())
    EXPECT_EQ(signature, PasswordManager::appSpecificMachineId());

  ASSERT_TRUE(run_.stop(pid_).has_value());
  const auto second = startAndShakeHands(1);
  ASSERT_TRUE(second.contains("data"));
  EXPECT_EQ(second["data"].value("deviceSignature", ""), signature);
}

// What "auth-validation" says of remote control follows the X server: input can be injected only through
// XTEST. Screen capture is always open on X11.
TEST_F(AgentProgramTest, AuthValidationReportsWhatThisDesktopAllows) {
  struct Case {
    std::vector<std::string> xvfbArguments;
    bool remoteControl;
  };
  const Case cases[] = {{{}, true}, {{"-extension", "XTEST"}, false}};
  std::size_t handshakes = 0;
  std::size_t answers = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remoteControl ? "with XTEST" : "without XTEST");
    startXvfb(c.xvfbArguments);
    const auto keepalives = socket_.messages("keepalive").size();
    startAndShakeHands(handshakes++);
    // The service accepted the handshake.
    ASSERT_GT(socket_.waitForMessages("keepalive", keepalives + 1).size(), keepalives);
    socket_.send({{"action", "initialize-session"},
                  {"data",
                   {{"sessionCode", "123456789"},
                    {"sessionPromptPolicy", "always-prompt"},
                    {"apConnectionId", "ap-" + std::to_string(answers)}}}});
    const auto validations = socket_.waitForMessages("auth-validation", answers + 1);
    ASSERT_EQ(validations.size(), answers + 1) << run_.log();
    const auto& answer = validations[answers++];
    EXPECT_EQ(answer["response"]["code"], 200);
    EXPECT_EQ(answer["response"]["screenRecordingAllowed"], true);
    EXPECT_EQ(answer["response"]["remoteControlAllowed"], c.remoteControl);
    ASSERT_TRUE(run_.stop(pid_).has_value());
    xvfb_.stop();
  }
}

// The agent checks for updates at launch with automatic checks on: the feed request carries the group
// identifier of the key the service accepted (its "id"), although the agent starts before the key's answer.
TEST_F(AgentProgramTest, TheUpdateCheckAtLaunchCarriesTheAcceptedGroupsIdentifier) {
  startXvfb();
  settings_["UpdateFeedURL"] = backend_.updateFeedUrl();
  // Any 32 bytes make a key the updater starts with; the feed is never answered with an update.
  settings_["UpdatePublicEDKey"] = std::string(43, 'A') + "=";
  run_.writeSettings(settings_);
  // The update feed is read over TLS with the system's trust only: the peer's authority is the system's, as
  // OpenSSL finds it (by its subject's hash, and in the bundle).
  systemCertificates_ = run_.root() / "system-certificates";
  fs::create_directories(systemCertificates_);
  fs::copy_file(backend_.caFile(), systemCertificates_ / "ca-certificates.crt");
  const std::string hashCommand = "openssl x509 -hash -noout -in '" + backend_.caFile() + "'";
  std::string hash;
  if (FILE* pipe = ::popen(hashCommand.c_str(), "r")) {
    char line[64] = {};
    if (std::fgets(line, sizeof line, pipe))
      hash = line;
    ::pclose(pipe);
  }
  while (!hash.empty() && std::isspace(static_cast<unsigned char>(hash.back())))
    hash.pop_back();
  ASSERT_FALSE(hash.empty()) << hashCommand;
  fs::copy_file(backend_.caFile(), systemCertificates_ / (hash + ".0"));
  const fs::path defaults = run_.root() / "home" / ".config" / "orvanta" / "defaults.json";
  fs::create_directories(defaults.parent_path());
  std::ofstream(defaults) << R"({"UpdaterAutomaticallyChecks": true})";
  startAndShakeHands();

  nlohmann::json requests;
  ASSERT_TRUE(eventually(
      [&] {
        requests = backend_.updateRequests();
        return requests.is_array() && !requests.empty();
      },
      60s))
      << "no update feed request; the agent's log:\n"
      << run_.log();
  const auto& headers = requests[0]["headers"];
  ASSERT_TRUE(headers.contains("x-device")) << headers.dump();
  const auto device = nlohmann::json::parse(headers["x-device"].get<std::string>(), nullptr, false);
  ASSERT_TRUE(device.is_object()) << headers.dump();
  EXPECT_EQ(device.value("tarsel_group_id", ""), "7") << device.dump();
}

// A session bus whose Secret Service never comes up: the bus holds the agent's call for two minutes, as the
// desktop's own does when the keyring is installed but cannot start.
class AgentWithoutKeyringTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.ready());
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
    const fs::path services = run_.root() / "services";
    fs::create_directories(services);
    const fs::path keyring = run_.root() / "keyring";
    // It also ends once the run's folder is gone: the folder goes with the test, which may be before the
    // keyring looks for the release again.
    std::ofstream(keyring) << "#!/bin/sh\n: > '" << (run_.root() / "keyring-asked").string()
                           << "'\nwhile [ -d '" << run_.root().string() << "' ] && [ ! -e '"
                           << released().string() << "' ]; do sleep 0.1; done\n";
    fs::permissions(keyring, fs::perms::owner_all);
    std::ofstream(services / "org.freedesktop.secrets.service")
        << "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" << keyring.string() << "\n";
    std::ofstream(run_.root() / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
           "<servicedir>"
        << services.string()
        << "</servicedir>\n<limit name=\"service_start_timeout\">120000</limit>\n"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    ASSERT_TRUE(bus_.start({"dbus-daemon", "--config-file=" + (run_.root() / "bus.conf").string(), "--nofork",
                            "--print-address=1"}));
    auto address = bus_.readLine(30s);
    ASSERT_TRUE(address && !address->empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
  }
  void TearDown() override {
    std::ofstream(released()) << "";
    bus_.stop();
  }

  fs::path released() const { return run_.root() / "keyring-released"; }

  // Whether a window of that title is on the screen (mapped and viewable).
  static bool windowShown(const std::string& title) {
    const auto tree = orvanta::test::runCommand({"xwininfo", "-root", "-tree"});
    std::smatch match;
    const std::regex line("(0x[0-9a-f]+) \"" + title + "\"");
    for (auto it = std::sregex_iterator(tree.output.begin(), tree.output.end(), line);
         it != std::sregex_iterator(); ++it) {
      const auto info = orvanta::test::runCommand({"xwininfo", "-id", (*it)[1].str()});
      if (info.output.find("Map State: IsViewable") != std::string::npos)
        return true;
    }
    return false;
  }

  orvanta::test::XvfbServer xvfb_;
  orvanta::test::ChildProcess bus_;
  orvanta::test::AgentProgramRun run_;
};

TEST_F(AgentWithoutKeyringTest, TheWindowComesUpAtOnceAndTheMissingKeyringIsLogged) {
  // No tray on this desktop: the agent opens its configure window instead.
  const pid_t pid = run_.start(ORVANTA_TARSEL_PROGRAM);
  ASSERT_GT(pid, 0);
  // The bus would hold the keyring's start for two minutes; the window does not wait for it.
  ASSERT_TRUE(eventually([&] { return windowShown("Configure Orvanta Tarsel"); }, 60s)) << run_.log();
  EXPECT_TRUE(eventually([&] { return fs::exists(run_.root() / "keyring-asked"); }));
  // The agent gives up on the keyring long before the bus would, and says so.
  EXPECT_TRUE(run_.logShows("No keyring (Secret Service) on the session bus", pid)) << run_.log();
  EXPECT_EQ(run_.waitForExit(pid, 0ms), std::nullopt) << "the agent must keep running without a keyring";
}

}  // namespace
}  // namespace tarsel
