#include "agent/service/the_launch_ctl_service.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarsel {
namespace {

TEST(LaunchCtlParserTest, ReadsKeyValueLines) {
  const LaunchCtlParser parser{"\n", "="};
  struct Case {
    const char* output;
    std::map<std::string, std::string> values;
  };
  const Case cases[] = {
      {"MainPID=1234\nLoadState=loaded\n", {{"mainpid", "1234"}, {"loadstate", "loaded"}}},
      {"\t\"PID\" = 42;\n", {{"pid", "42"}}},
      {"a=b=c\n", {{"a", "b"}}},
      {"no separator here\n\n", {}},
      {"key=first\nKEY=second", {{"key", "second"}}},
      {"\"LimitLOAD\" = (", {{"limitload", "("}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parser.parse(c.output), c.values) << c.output;
}

// A stand-in `systemctl` first on PATH: it records each call's arguments (one line, "|" between them),
// prints the file "show" for a "show" call (ending with the status in "show-status") and ends with the status
// in the file "enable-status" for the rest.
class FakeSystemctl {
 public:
  FakeSystemctl() {
    folder_ = std::filesystem::temp_directory_path() / ("tarsel-systemctl-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const auto script = folder_ / "systemctl";
    std::ofstream(script) << "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "line=\"\"; for a in \"$@\"; do line=\"$line|$a\"; done\n"
                             "echo \"$line\" >> \"$dir/calls\"\n"
                             "if [ -f \"$dir/hang\" ]; then exec sleep 600; fi\n"
                             "if [ \"$2\" = show ]; then cat \"$dir/show\";\n"
                             "  exit $(cat \"$dir/show-status\" 2>/dev/null || echo 0); fi\n"
                             "exit $(cat \"$dir/enable-status\" 2>/dev/null || echo 0)\n";
    ::chmod(script.c_str(), 0700);
    oldPath_ = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (folder_.string() + ":" + oldPath_).c_str(), 1);
  }
  ~FakeSystemctl() {
    ::setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

  void show(const std::string& output) { std::ofstream(folder_ / "show") << output; }
  void showStatus(int status) { std::ofstream(folder_ / "show-status") << status; }
  void enableStatus(int status) { std::ofstream(folder_ / "enable-status") << status; }
  // Every later call hangs, as with a user manager that does not answer.
  void hang() { std::ofstream(folder_ / "hang") << ""; }
  std::vector<std::string> calls() const {
    std::ifstream file(folder_ / "calls");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
      lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path folder_;
  std::string oldPath_;
};

class TheLaunchCtlServiceTest : public testing::Test {
 protected:
  // The stand-in is a shell script that a loaded machine may take seconds to run: only the test of a hanging
  // systemctl waits for the time limit, every other one for the answer.
  TheLaunchCtlService service(std::optional<std::string> unit = "orvanta-tarsel.service",
                              bool buildTree = false,
                              std::chrono::milliseconds timeLimit = std::chrono::seconds(60)) {
    TheLaunchCtlService::Options options;
    options.commandTimeLimit = timeLimit;
    options.unitName = std::move(unit);
    options.isBuildTreeRun = [buildTree] { return buildTree; };
    options.releaseSingleInstance = [this] { ++released_; };
    options.retakeSingleInstance = [this] {
      ++retaken_;
      return lockFree_;
    };
    options.exit = [this](int status) { exits_.push_back(status); };
    return TheLaunchCtlService(LaunchCtlParser{"\n", "="}, std::move(options));
  }

  FakeSystemctl systemctl_;
  int released_ = 0;
  int retaken_ = 0;
  bool lockFree_ = true;
  std::vector<int> exits_;
};

TEST_F(TheLaunchCtlServiceTest, RunningAsAServiceNeedsNothing) {
  systemctl_.show("MainPID=4321\nLoadState=loaded\n");
  auto launch = service();
  EXPECT_TRUE(launch.isRunningAsService());
  EXPECT_EQ(launch.relaunchAsService(), TheLaunchCtlService::RelaunchResult::nothingToDo);
  EXPECT_TRUE(exits_.empty());
  EXPECT_EQ(systemctl_.calls().back(), "|--user|show|--property=MainPID,LoadState|orvanta-tarsel.service");
}

TEST_F(TheLaunchCtlServiceTest, NotRunningHandsOverAndEnds) {
  systemctl_.show("MainPID=0\nLoadState=loaded\n");
  auto launch = service();
  EXPECT_FALSE(launch.isRunningAsService());
  launch.relaunchAsService();
  EXPECT_EQ(released_, 1);
  EXPECT_EQ(exits_, std::vector<int>{0});
  EXPECT_EQ(systemctl_.calls().back(), "|--user|enable|--now|orvanta-tarsel.service");
}

TEST_F(TheLaunchCtlServiceTest, AMissingUnitAndAFailureAreReportedAndTheAgentStaysWithItsLock) {
  systemctl_.show("MainPID=0\nLoadState=not-found\n");
  EXPECT_EQ(service().relaunchAsService(), TheLaunchCtlService::RelaunchResult::unitMissing);
  EXPECT_EQ(released_, 0);
  systemctl_.show("MainPID=0\nLoadState=loaded\n");
  systemctl_.enableStatus(1);
  EXPECT_EQ(service().relaunchAsService(), TheLaunchCtlService::RelaunchResult::reloadFailed);
  EXPECT_TRUE(exits_.empty());
  // The lock let go for the unit's copy is taken back.
  EXPECT_EQ(released_, 1);
  EXPECT_EQ(retaken_, 1);
}

TEST_F(TheLaunchCtlServiceTest, AFailedStartWhoseCopyRunsAnywayEndsThisOne) {
  systemctl_.show("MainPID=0\nLoadState=loaded\n");
  systemctl_.enableStatus(1);
  lockFree_ = false;
  service().relaunchAsService();
  EXPECT_EQ(retaken_, 1);
  EXPECT_EQ(exits_, std::vector<int>{0});
}

TEST_F(TheLaunchCtlServiceTest, WithoutAnAnswerFromTheUserManagerNothingIsHandedOver) {
  // What systemctl prints when no user manager runs, with its failure status.
  systemctl_.show("Failed to connect to bus: No medium found\n");
  systemctl_.showStatus(1);
  EXPECT_TRUE(service().isRunningAsService());
  EXPECT_EQ(service().relaunchAsService(), TheLaunchCtlService::RelaunchResult::nothingToDo);
  EXPECT_EQ(released_, 0);
  EXPECT_EQ(systemctl_.calls().size(), 2u);
  EXPECT_TRUE(exits_.empty());
}

TEST_F(TheLaunchCtlServiceTest, OnlyAPlainServiceUnitNameIsHandedTo) {
  for (const char* name : {"orvanta-tarsel.service", "a@b\\x2d.service", "x:y_z.service"})
    EXPECT_TRUE(TheLaunchCtlService::validUnitName(name)) << name;
  for (const char* name : {"", ".service", "--now.service", "orvanta-tarsel", "a b.service", "../x.service",
                           "x.timer", "x.service\n", "x;y.service"})
    EXPECT_FALSE(TheLaunchCtlService::validUnitName(name)) << name;
  // A configured name that is none hands over to nothing and never reaches systemctl.
  systemctl_.show("MainPID=0\nLoadState=loaded\n");
  EXPECT_EQ(service("--global.service").relaunchAsService(),
            TheLaunchCtlService::RelaunchResult::nothingToDo);
  EXPECT_TRUE(systemctl_.calls().empty());
}

TEST_F(TheLaunchCtlServiceTest, RemovalForgetsTheUsersEnabling) {
  service().disableUnit();
  EXPECT_EQ(systemctl_.calls(), std::vector<std::string>{"|--user|disable|orvanta-tarsel.service"});
  service(std::nullopt).disableUnit();
  EXPECT_EQ(systemctl_.calls().size(), 1u);
}

TEST_F(TheLaunchCtlServiceTest, BuildTreeRunsAndRunsWithoutAUnitAreLeftAlone) {
  systemctl_.show("MainPID=0\nLoadState=loaded\n");
  EXPECT_EQ(service("orvanta-tarsel.service", true).relaunchAsService(),
            TheLaunchCtlService::RelaunchResult::nothingToDo);
  EXPECT_EQ(service(std::nullopt).relaunchAsService(), TheLaunchCtlService::RelaunchResult::nothingToDo);
  EXPECT_TRUE(service(std::nullopt).isRunningAsService());
  EXPECT_TRUE(systemctl_.calls().empty());
  EXPECT_TRUE(exits_.empty());
  EXPECT_TRUE(TheLaunchCtlService::inBuildTree(std::string(ORVANTA_FAKE_SUPPORT_CLIENT)));
  EXPECT_FALSE(TheLaunchCtlService::inBuildTree("/usr/bin/env"));
}

TEST_F(TheLaunchCtlServiceTest, ASystemctlThatHangsIsStoppedAndItsAnswerCountsAsUncertain) {
  systemctl_.show("MainPID=0\nLoadState=loaded\n");
  systemctl_.hang();
  auto launch = service("orvanta-tarsel.service", false, std::chrono::milliseconds(300));
  EXPECT_TRUE(launch.isRunningAsService());
  EXPECT_EQ(launch.relaunchAsService(), TheLaunchCtlService::RelaunchResult::nothingToDo);
  EXPECT_TRUE(exits_.empty());
  EXPECT_FALSE(runCommand({"sleep", "600"}, std::chrono::milliseconds(100)));
}

TEST_F(TheLaunchCtlServiceTest, OutputThatIsNoTextCountsAsRunning) {
  systemctl_.show("MainPID=\xff\xfe\n");
  EXPECT_TRUE(service().isRunningAsService());
}

}  // namespace
}  // namespace tarsel
