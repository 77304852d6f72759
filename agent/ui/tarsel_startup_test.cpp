#include "agent/ui/tarsel_startup.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTranslator>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agent/ui/test_application.h"
#include "client/config/command_line_arguments.h"
#include "tests/support/agent_program_run.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path makeTemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "tarsel-startup-XXXXXX").string();
  const char* made = ::mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return fs::path(pattern);
}

struct TemporaryFolder {
  fs::path path = makeTemporaryFolder();
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

fs::path makeFolder(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  ::chmod(path.c_str(), mode);
  return path;
}

TEST(SingleInstanceLockTest, ChoosesOnlyFoldersNobodyElseCanWrite) {
  TemporaryFolder root;
  const fs::path privateRuntime = makeFolder(root.path / "run", 0700);
  const fs::path sharedRuntime = makeFolder(root.path / "shared-run", 0777);
  const fs::path groupRuntime = makeFolder(root.path / "group-run", 0770);
  const fs::path data = makeFolder(root.path / "data", 0700);
  const fs::path sharedData = makeFolder(root.path / "shared-data", 0777);
  fs::create_directory_symlink(privateRuntime, root.path / "link-run");
  const std::string linkRuntime = (root.path / "link-run").string();

  struct Case {
    const char* name;
    std::optional<std::string> runtime;
    std::optional<fs::path> data;
    std::optional<fs::path> expected;
  };
  const std::vector<Case> cases{
      {"private runtime folder", privateRuntime.string(), data, privateRuntime},
      {"no runtime folder", std::nullopt, data, data},
      {"relative runtime folder", "run", data, data},
      {"runtime folder others may write", sharedRuntime.string(), data, data},
      {"runtime folder the group may write", groupRuntime.string(), data, data},
      {"runtime folder through a link", linkRuntime, data, data},
      {"missing runtime folder", (root.path / "missing").string(), data, data},
      {"shared data folder only", std::nullopt, sharedData, std::nullopt},
      {"nothing", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SingleInstanceLock::chooseFolder(c.runtime ? c.runtime->c_str() : nullptr, c.data), c.expected);
  }
}

TEST(SingleInstanceLockTest, OneHolderAtATimeAndReleaseLetsTheNextIn) {
  TemporaryFolder folder;
  SingleInstanceLock first;
  SingleInstanceLock second;
  ASSERT_EQ(first.acquire(folder.path), SingleInstanceLock::Outcome::acquired);
  // A lock is per open file, so a second holder in this process stands for a second copy of the program.
  EXPECT_EQ(second.acquire(folder.path), SingleInstanceLock::Outcome::heldElsewhere);
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_EQ(second.acquire(folder.path), SingleInstanceLock::Outcome::acquired);
  struct stat info {};
  ASSERT_EQ(::stat((folder.path / std::string(SingleInstanceLock::kFileName)).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SingleInstanceLockTest, APlantedLinkIsNotFollowed) {
  TemporaryFolder folder;
  const fs::path target = folder.path / "elsewhere";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, folder.path / std::string(SingleInstanceLock::kFileName));
  SingleInstanceLock lock;
  std::string error;
  EXPECT_EQ(lock.acquire(folder.path, &error), SingleInstanceLock::Outcome::unavailable);
  EXPECT_FALSE(error.empty());
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

TEST(CommandLinePolicyTest, OnlyTheExactRawTextsCount) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<SessionPromptPolicy> expected;
  };
  const std::vector<Case> cases{
      {{"a", "policy=always-prompt"}, SessionPromptPolicy::alwaysPrompt},
      {{"a", "policy=auto-prompt"}, SessionPromptPolicy::autoPrompt},
      {{"a", "policy=never-prompt"}, SessionPromptPolicy::neverPrompt},
      {{"a", "policy=Never-Prompt"}, std::nullopt},
      {{"a", "policy= never-prompt"}, std::nullopt},
      {{"a", "policy="}, std::nullopt},
      {{"a", "policy"}, std::nullopt},
      {{"a"}, std::nullopt},
      // The first option of a key is the one read.
      {{"a", "policy=bogus", "policy=never-prompt"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    orvanta::CommandLineArguments arguments(c.arguments, "user", "/usr/bin/a");
    EXPECT_EQ(commandLinePolicy(arguments), c.expected);
  }
}

// ---- The program itself, in a private data folder and runtime folder, with its file log switched on. ----

class TarselProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.ready());
    run_.set("QT_QPA_PLATFORM", "offscreen");
    run_.set("DISPLAY", std::nullopt);
    // No desktop bus: the messages with the support client are simply unavailable.
    run_.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (run_.root() / "no-bus").string());
  }

  pid_t start(std::vector<std::string> options) {
    const pid_t pid = run_.start(ORVANTA_TARSEL_PROGRAM, std::move(options));
    EXPECT_GT(pid, 0);
    return pid;
  }
  // The exit status, or none when the process is still running after `timeout`.
  std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    return run_.waitForExit(pid, timeout);
  }
  std::string logOf(pid_t pid) { return run_.log(pid); }
  bool logShows(pid_t pid, const std::string& text) { return run_.logShows(text, pid); }

  orvanta::test::AgentProgramRun run_;
};

TEST_F(TarselProgramTest, ASecondCopyLogsTheDuplicateAndEndsWithZeroWhileTheFirstRuns) {
  const pid_t first = start({"fileLogsLevel=Trace"});
  ASSERT_TRUE(logShows(first, "Single Tarsel instance confirmed (pid: " + std::to_string(first) + ")."));
  ASSERT_TRUE(logShows(first, "[TheServices] [T] Initialize."));

  const pid_t second = start({"fileLogsLevel=Trace"});
  EXPECT_EQ(waitForExit(second, 30s), 0);
  const std::string secondLog = logOf(second);
  EXPECT_NE(secondLog.find("[AppDelegate] [E] Duplicate Tarsel instance detected. Exiting."),
            std::string::npos)
      << secondLog;
  // The duplicate leaves before any service starts (a second connection for the device would be wrong).
  EXPECT_EQ(secondLog.find("Initialize."), std::string::npos) << secondLog;
  EXPECT_EQ(waitForExit(first, 0ms), std::nullopt) << "the first copy must keep running";

  // Once the first copy has ended, the next one runs.
  ::kill(first, SIGTERM);
  ASSERT_TRUE(waitForExit(first, 30s).has_value());
  const pid_t third = start({"fileLogsLevel=Trace"});
  EXPECT_TRUE(logShows(third, "Single Tarsel instance confirmed"));
}

TEST_F(TarselProgramTest, CommandLineLevelsAndPolicy) {
  // One run carries every case: accepted levels log their raw text, rejected ones are silent, the exact
  // policy reaches the agent loop.
  const pid_t pid = start({"consoleLogsLevel= Info ", "fileLogsLevel=debug", "policy=never-prompt"});
  EXPECT_TRUE(logShows(pid, "Overriding console logging verbosity from commandline: ( Info )"));
  EXPECT_TRUE(logShows(pid, "Overriding file logging verbosity from commandline: (debug)"));
  EXPECT_TRUE(logShows(pid, "externalEvent(TarselClientExternalEvent.PolicyOverride)"));
  // Never-prompt hides the interface, and the loop stores that.
  EXPECT_TRUE(logShows(pid, "Set hideUI=true"));
}

TEST_F(TarselProgramTest, RejectedLevelsAndPolicyTextsAreIgnored) {
  const pid_t pid = start({"consoleLogsLevel=Status", "fileLogsLevel=Debug", "policy=Never-Prompt"});
  ASSERT_TRUE(logShows(pid, "Overriding file logging verbosity from commandline: (Debug)"));
  // Wait for the network event that follows start-up, so a policy event would already be in the log.
  ASSERT_TRUE(logShows(pid, "externalEvent(TarselClientExternalEvent.NetworkChanged)"));
  const std::string log = logOf(pid);
  EXPECT_EQ(log.find("Overriding console logging verbosity"), std::string::npos) << log;
  EXPECT_EQ(log.find("PolicyOverride"), std::string::npos) << log;
}

TEST_F(TarselProgramTest, WithoutATrayTheConfigureWindowOpens) {
  const pid_t pid = start({"fileLogsLevel=Trace"});
  EXPECT_TRUE(logShows(pid, "No system tray to show the status item in; opening the configure window"));
  // Its views load: no QML error reaches the log.
  EXPECT_EQ(logOf(pid).find(".qml:"), std::string::npos) << logOf(pid);
}

TEST(ViewTextsTest, TheUpdateWindowsKeysShowTheirEnglishTexts) {
  auto& application = test::application();
  // Without the start-up's translator a view shows the bare key.
  EXPECT_EQ(qtTrId("ButtonSkipVersion"), "ButtonSkipVersion");

  QTranslator* translator = installViewTexts(application);
  ASSERT_NE(translator, nullptr);
  EXPECT_EQ(translator->parent(), &application);
  const std::vector<std::pair<const char*, const char*>> cases{
      {"ButtonSkipVersion", "Skip This Version"},
      {"ButtonNo", "No"},
      {"ButtonYes", "Yes"},
      {"ButtonClose", "Close"},
      {"ButtonOk", "OK"},
  };
  for (const auto& [key, english] : cases)
    EXPECT_EQ(qtTrId(key), english) << key;

  // The views ask in QML.
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQml\nQtObject { property string text: qsTrId(\"ButtonSkipVersion\") }", QUrl());
  std::unique_ptr<QObject> object(component.create());
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  EXPECT_EQ(object->property("text").toString(), "Skip This Version");
  QCoreApplication::removeTranslator(translator);
}

}  // namespace
}  // namespace tarsel
