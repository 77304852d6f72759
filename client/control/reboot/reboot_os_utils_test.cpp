#include "client/control/reboot/reboot_os_utils.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/control/reboot/child_process.h"
#include "client/control/reboot/fake_privileged_tools.h"
#include "client/control/reboot/run_at_login_configuration_step.h"
#include "client/control/reboot/run_at_pre_login_configuration_step.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using Calls = std::vector<std::vector<std::string>>;

const std::string kRebootOsUtilsCode = "845213";
const std::string kRebootOsUtilsPassword = "s3cret pw";
const std::string kLoginUnit = "com.orvanta.support.launchonlogin.service";
const std::string kLoginList = "com.orvanta.support.launchonlogin.plist";
const std::string kLoginWindowUnit = "com.orvanta.support.launchonprelogin.service";
const std::string kLoginWindowList = "com.orvanta.support.launchonprelogin.plist";
const std::string kLoginCode = "com.orvanta.support.launchonlogin.code";
const std::string kLoginWindowCode = "com.orvanta.support.launchonprelogin.code";
// Administrator commands run as this process here, which may give files only to itself.
const std::string kMe = UnitLocations::effectiveUserName();

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RebootOSUtilsTest : public ::testing::Test {
 protected:
  fs::path root_ = fs::path(std::getenv("XDG_CACHE_HOME")) / "relaunch-test";
  fs::path global_ = root_ / "global";
  fs::path user_ = root_ / "user";
  std::unique_ptr<test::FakePrivilegedTools> tools_;
  RebootOSUtils utils_;

  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(root_);
    tools_ = std::make_unique<test::FakePrivilegedTools>(root_ / "tools", kRebootOsUtilsPassword);
  }
  void TearDown() override {
    tools_.reset();
    fs::remove_all(root_);
  }

  // The login window starts a root-owned program from root-owned folders only.
  UnitLocations locations(fs::path executable = "/usr/bin/env") const {
    return UnitLocations{global_, user_, std::move(executable), kMe};
  }

  // The code is in the code files of `folder` (`codeFiles` among them), readable by this process's account
  // alone, and in no unit or list there.
  void expectCodeOnlyInCodeFiles(const fs::path& folder, const std::vector<std::string>& codeFiles) const {
    for (const auto& name : codeFiles)
      EXPECT_TRUE(fs::exists(folder / name)) << name;
    for (const auto& entry : fs::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      struct stat info {};
      ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
      if (entry.path().extension() == ".code") {
        EXPECT_EQ(readFile(entry.path()), kRebootOsUtilsCode + "\n");
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_uid, ::geteuid());
      } else {
        EXPECT_THAT(readFile(entry.path()), testing::Not(HasSubstr(kRebootOsUtilsCode)));
        EXPECT_EQ(info.st_mode & 0777, 0644u);
      }
    }
  }

  // The service manager's own reading of the units finds nothing to complain about (a path it would not
  // open, a setting it does not know). Nothing is checked where systemd-analyze is not installed.
  void expectServiceManagerAccepts(const std::vector<fs::path>& units) const {
    const auto runtime = root_ / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> command = {"env", "XDG_RUNTIME_DIR=" + runtime.string(), "systemd-analyze",
                                        "--user", "verify"};
    for (const auto& unit : units)
      command.push_back(unit.string());
    auto result = ChildProcess::run(command);
    if (result.exitStatus == 127)
      return;
    EXPECT_TRUE(result.succeeded()) << result.output;
    EXPECT_EQ(result.output, "");
  }

  std::optional<RebootInstallError> install(
      RebootOSUtils::Steps steps,
      const std::optional<std::string>& password = kRebootOsUtilsPassword) {
    std::optional<RebootInstallError> outcome;
    int calls = 0;
    utils_.installSteps(std::move(steps), password, [&](std::optional<RebootInstallError> error) {
      outcome = std::move(error);
      ++calls;
    });
    EXPECT_EQ(calls, 1);
    return outcome;
  }

  // The commands that ran with administrator rights, in order, with the private staging folder written as
  // "<staged>".
  Calls privileged() const {
    Calls result;
    for (auto call : tools_->calls()) {
      std::vector<std::string>::iterator start;
      if (call.front() == "sudo")
        start = std::find(call.begin(), call.end(), "--") + 1;
      else if (call.front() == "pkexec")
        start = call.begin() + 1;
      else
        continue;
      std::vector<std::string> command(start, call.end());
      for (auto& argument : command) {
        if (argument.find("/orvanta-relaunch-") != std::string::npos)
          argument = "<staged>/" + fs::path(argument).filename().string();
      }
      result.push_back(command);
    }
    return result;
  }

  // The commands that ran with the process's own rights: the service manager calls not under sudo or pkexec.
  Calls ownCommands() const {
    Calls result;
    bool elevated = false;
    for (const auto& call : tools_->calls()) {
      if (call.front() == "sudo" || call.front() == "pkexec") {
        elevated = true;
        continue;
      }
      if (call.front() == "sudo-stdin")
        continue;
      if (!elevated)
        result.push_back(call);
      elevated = false;
    }
    return result;
  }

  // The password reached `sudo` on its standard input and nowhere else.
  void expectPasswordOnlyOnStandardInput() const {
    std::size_t onInput = 0;
    for (const auto& call : tools_->calls()) {
      if (call.front() == "sudo-stdin") {
        EXPECT_EQ(call.at(1), kRebootOsUtilsPassword);
        ++onInput;
        continue;
      }
      for (const auto& argument : call)
        EXPECT_THAT(argument, testing::Not(HasSubstr(kRebootOsUtilsPassword)));
    }
    std::string log = tools_->rawLog();
    std::size_t anywhere = 0;
    for (auto at = log.find(kRebootOsUtilsPassword); at != std::string::npos;
         at = log.find(kRebootOsUtilsPassword, at + 1))
      ++anywhere;
    EXPECT_EQ(anywhere, onInput);
  }
};

TEST_F(RebootOSUtilsTest, SameUserStepWithoutGlobalUnitNeedsNoAdministrator) {
  auto outcome = install({std::make_shared<RunAtLoginConfigurationStep>(
      kRebootOsUtilsCode, LoginConfigurationMode::sameuser, locations())});
  EXPECT_EQ(outcome, std::nullopt);
  EXPECT_TRUE(privileged().empty());
  EXPECT_THAT(ownCommands(), ElementsAre(ElementsAre("systemctl", "--user", "enable", kLoginUnit)));
  const auto unit = readFile(user_ / kLoginUnit);
  EXPECT_THAT(unit, HasSubstr("ExecStart=\"/usr/bin/env\" \"codefd=0\" \"confirmconsent=false\" "
                              "\"onBootLaunched=true\"\nStandardInput=file:" +
                              (user_ / kLoginCode).string() + "\n"));
  EXPECT_THAT(unit, testing::Not(HasSubstr("ConditionUser")));
  EXPECT_THAT(readFile(user_ / kLoginList),
              HasSubstr("<string>com.orvanta.support.launchonlogin.plist</string>"));
  expectCodeOnlyInCodeFiles(user_, {kLoginCode});
  expectServiceManagerAccepts({user_ / kLoginUnit});
  EXPECT_FALSE(fs::exists(global_ / kLoginUnit));
}

TEST_F(RebootOSUtilsTest, SameUserStepTakesAwayTheUnitInstalledForEveryone) {
  fs::create_directories(global_);
  std::ofstream(global_ / kLoginUnit) << "[Unit]\n";
  std::ofstream(global_ / kLoginList) << "<plist/>\n";
  std::ofstream(global_ / kLoginCode) << "111111\n";
  auto outcome = install({std::make_shared<RunAtLoginConfigurationStep>(
      kRebootOsUtilsCode, LoginConfigurationMode::sameuser, locations())});
  EXPECT_EQ(outcome, std::nullopt);
  EXPECT_THAT(privileged(),
              ElementsAre(ElementsAre("systemctl", "--global", "disable", kLoginUnit),
                          ElementsAre("rm", "-f", "--", (global_ / kLoginUnit).string(),
                                      (global_ / kLoginList).string(), (global_ / kLoginCode).string())));
  EXPECT_FALSE(fs::exists(global_ / kLoginUnit));
  EXPECT_FALSE(fs::exists(global_ / kLoginList));
  EXPECT_FALSE(fs::exists(global_ / kLoginCode));
  EXPECT_TRUE(fs::exists(user_ / kLoginUnit));
  expectPasswordOnlyOnStandardInput();
}

TEST_F(RebootOSUtilsTest, RemoteRebootStepsInstallBothUnitsForEveryoneInOneRun) {
  // The user's own login unit would hide the one for everyone; it goes.
  fs::create_directories(user_);
  std::ofstream(user_ / kLoginUnit) << "[Unit]\n";
  std::ofstream(user_ / kLoginCode) << "111111\n";
  auto outcome = install({
      std::make_shared<RunAtPreLoginConfigurationStep>(kRebootOsUtilsCode, locations()),
      std::make_shared<RunAtLoginConfigurationStep>(kRebootOsUtilsCode, LoginConfigurationMode::crossuser,
                                                    locations()),
  });
  EXPECT_EQ(outcome, std::nullopt);
  EXPECT_THAT(privileged(),
              ElementsAre(ElementsAre("mkdir", "-p", "--", global_.string()),
                          ElementsAre("install", "-m", "0600", "-o", kMe, "--",
                                      "<staged>/" + kLoginWindowCode, (global_ / kLoginWindowCode).string()),
                          ElementsAre("install", "-m", "0644", "--", "<staged>/" + kLoginWindowUnit,
                                      (global_ / kLoginWindowUnit).string()),
                          ElementsAre("install", "-m", "0644", "--", "<staged>/" + kLoginWindowList,
                                      (global_ / kLoginWindowList).string()),
                          ElementsAre("systemctl", "--global", "enable", kLoginWindowUnit),
                          ElementsAre("mkdir", "-p", "--", global_.string()),
                          ElementsAre("install", "-m", "0600", "-o", kMe, "--", "<staged>/" + kLoginCode,
                                      (global_ / kLoginCode).string()),
                          ElementsAre("install", "-m", "0644", "--", "<staged>/" + kLoginUnit,
                                      (global_ / kLoginUnit).string()),
                          ElementsAre("install", "-m", "0644", "--", "<staged>/" + kLoginList,
                                      (global_ / kLoginList).string()),
                          ElementsAre("systemctl", "--global", "enable", kLoginUnit)));
  EXPECT_THAT(ownCommands(), ElementsAre(ElementsAre("systemctl", "--user", "disable", kLoginUnit)));
  EXPECT_FALSE(fs::exists(user_ / kLoginUnit));
  EXPECT_FALSE(fs::exists(user_ / kLoginCode));

  auto loginWindow = readFile(global_ / kLoginWindowUnit);
  EXPECT_THAT(loginWindow, HasSubstr("ConditionUser=" + kMe + "\n"));
  EXPECT_THAT(loginWindow, HasSubstr("ExecStart=\"/usr/bin/env\" \"codefd=0\" \"confirmconsent=false\" "
                                     "\"-prelogin\" \"onBootLaunched=true\"\nStandardInput=file:" +
                                     (global_ / kLoginWindowCode).string() + "\n"));
  EXPECT_THAT(readFile(global_ / kLoginWindowList), HasSubstr("<string>LoginWindow</string>"));
  // The unit for every user continues the session only for the account that approved it.
  auto login = readFile(global_ / kLoginUnit);
  EXPECT_THAT(login, HasSubstr("ConditionUser=" + kMe + "\n"));
  EXPECT_THAT(
      login,
      HasSubstr("\"onBootLaunched=true\"\nStandardInput=file:" + (global_ / kLoginCode).string() + "\n"));
  expectCodeOnlyInCodeFiles(global_, {kLoginWindowCode, kLoginCode});
  expectServiceManagerAccepts({global_ / kLoginWindowUnit, global_ / kLoginUnit});
  expectPasswordOnlyOnStandardInput();
  // The staging folders are gone once the steps finished.
  std::size_t staged = 0;
  for (const auto& call : tools_->calls()) {
    for (const auto& argument : call) {
      if (argument.find("/orvanta-relaunch-") != std::string::npos) {
        EXPECT_FALSE(fs::exists(fs::path(argument).parent_path())) << argument;
        ++staged;
      }
    }
  }
  EXPECT_EQ(staged, 6u);
}

TEST_F(RebootOSUtilsTest, EachCodeFileBelongsToTheAccountItsUnitStartsFor) {
  auto named = locations();
  named.loginWindowUser = "greeter";
  named.sessionUser = "ada";
  struct Case {
    const char* what;
    std::shared_ptr<RebootConfigurationStep> step;
    std::string codeFile;
    std::string account;
  };
  const Case cases[] = {
      {"login window", std::make_shared<RunAtPreLoginConfigurationStep>(kRebootOsUtilsCode, named),
       kLoginWindowCode, "greeter"},
      {"every user's login",
       std::make_shared<RunAtLoginConfigurationStep>(kRebootOsUtilsCode, LoginConfigurationMode::crossuser,
                                                     named),
       kLoginCode, "ada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto install = c.step->install();
    ASSERT_EQ(install.error, std::nullopt);
    std::vector<std::string> installCode;
    for (const auto& command : install.commands) {
      if (!command.empty() && command.back() == (global_ / c.codeFile).string())
        installCode = command;
    }
    ASSERT_GE(installCode.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(installCode.begin(), installCode.begin() + 5),
                ElementsAre("install", "-m", "0600", "-o", c.account));
    c.step->finishInstall();
  }
  EXPECT_THAT(*RunAtPreLoginConfigurationStep(kRebootOsUtilsCode, named).plistContent().unitFileText(),
              HasSubstr("\nConditionUser=greeter\n"));
  EXPECT_THAT(*RunAtLoginConfigurationStep(kRebootOsUtilsCode, LoginConfigurationMode::crossuser, named)
                   .plistContent()
                   .unitFileText(),
              HasSubstr("\nConditionUser=ada\n"));
}

TEST_F(RebootOSUtilsTest, WithoutAPasswordTheUserIsAskedThroughPkexec) {
  auto outcome = install({std::make_shared<RunAtPreLoginConfigurationStep>(kRebootOsUtilsCode, locations())},
                         std::nullopt);
  EXPECT_EQ(outcome, std::nullopt);
  auto calls = tools_->calls();
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls)
    EXPECT_NE(call.front(), "sudo");
  EXPECT_EQ(calls.front(), (std::vector<std::string>{"pkexec", "mkdir", "-p", "--", global_.string()}));
  EXPECT_TRUE(fs::exists(global_ / kLoginWindowUnit));
}

TEST_F(RebootOSUtilsTest, AWrongPasswordFailsTheRunButTheStepsStillFinish) {
  test::LogCapture capture;
  auto outcome = install({std::make_shared<RunAtLoginConfigurationStep>(
                             kRebootOsUtilsCode, LoginConfigurationMode::crossuser, locations())},
                         std::string("wrong"));
  ASSERT_TRUE(outcome);
  auto* failure = std::get_if<RebootInstallError::AppleScript>(&outcome->value);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->status, 1);
  EXPECT_THAT(failure->message, HasSubstr("Sorry, try again."));
  EXPECT_EQ(privileged().size(), 1u);
  EXPECT_FALSE(fs::exists(global_ / kLoginUnit));
  EXPECT_TRUE(capture.waitForContaining("RebootOSUtils", "Install prelogin error: "));
  for (const auto& entry : capture.entries())
    EXPECT_THAT(entry.message, testing::Not(HasSubstr("wrong"))) << entry.message;
}

TEST_F(RebootOSUtilsTest, AStepThatCannotBePreparedRunsNothingPrivilegedAndFinishesNothing) {
  struct Case {
    const char* name;
    UnitLocations locations;
    std::string code;
  };
  // A program others may replace must not be started by the login window.
  auto writable = root_ / "writable";
  fs::create_directories(writable);
  ::chmod(writable.c_str(), 0777);
  std::ofstream(writable / "Orvanta") << "#!/bin/sh\n";
  auto noGreeter = locations();
  noGreeter.loginWindowUser.reset();
  const Case cases[] = {
      {"program in a folder anyone may write", locations(writable / "Orvanta"), kRebootOsUtilsCode},
      {"relative program path", locations("bin/Orvanta"), kRebootOsUtilsCode},
      {"no login-window account", noGreeter, kRebootOsUtilsCode},
      {"a code that is not one line", locations(), "84\n5213"},
  };
  for (const auto& c : cases) {
    auto sameUser = std::make_shared<RunAtLoginConfigurationStep>(
        kRebootOsUtilsCode, LoginConfigurationMode::sameuser, c.locations);
    auto outcome = install({std::make_shared<RunAtPreLoginConfigurationStep>(c.code, c.locations), sameUser});
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_TRUE(std::holds_alternative<RebootInstallError::Step>(outcome->value)) << c.name;
    EXPECT_TRUE(tools_->calls().empty()) << c.name;
    EXPECT_FALSE(fs::exists(user_ / kLoginUnit)) << c.name;
    EXPECT_EQ(utils_.installedSteps().size(), 2u) << c.name;
  }
}

TEST_F(RebootOSUtilsTest, TheLoginWindowUnitIsRemovedOnlyWhenItIsThere) {
  EXPECT_EQ(RebootOSUtils::removeLoginWindowStep(kRebootOsUtilsPassword, locations()), std::nullopt);
  EXPECT_TRUE(tools_->calls().empty());

  fs::create_directories(global_);
  std::ofstream(global_ / kLoginWindowUnit) << "[Unit]\n";
  std::ofstream(global_ / kLoginWindowList) << "<plist/>\n";
  std::ofstream(global_ / kLoginWindowCode) << kRebootOsUtilsCode << "\n";
  const auto removal =
      ElementsAre("rm", "-f", "--", (global_ / kLoginWindowUnit).string(),
                  (global_ / kLoginWindowList).string(), (global_ / kLoginWindowCode).string());
  EXPECT_EQ(RebootOSUtils::removeLoginWindowStep(kRebootOsUtilsPassword, locations()), std::nullopt);
  EXPECT_THAT(privileged(),
              ElementsAre(ElementsAre("systemctl", "--global", "disable", kLoginWindowUnit), removal));
  EXPECT_FALSE(fs::exists(global_ / kLoginWindowUnit));
  EXPECT_FALSE(fs::exists(global_ / kLoginWindowList));
  EXPECT_FALSE(fs::exists(global_ / kLoginWindowCode));

  // A code file left alone still goes.
  std::ofstream(global_ / kLoginWindowCode) << kRebootOsUtilsCode << "\n";
  EXPECT_EQ(RebootOSUtils::removeLoginWindowStep(kRebootOsUtilsPassword, locations()), std::nullopt);
  EXPECT_THAT(privileged().back(), removal);
  EXPECT_FALSE(fs::exists(global_ / kLoginWindowCode));
}

}  // namespace
}  // namespace orvanta
