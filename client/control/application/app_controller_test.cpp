#include "client/control/application/app_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/manual_main_queue.h"
#include "client/control/application/application_termination.h"
#include "client/control/application/fake_application_models.h"
#include "client/control/application/recording_event_dispatch.h"
#include "client/control/reboot/fake_privileged_tools.h"
#include "client/control/reboot/reboot_os_utils.h"
#include "client/control/reboot/run_at_login_configuration_step.h"
#include "client/framework/registry/the_services.h"
#include "platform/x11/fake_capture_permission.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using U = ApplicationUserEvent;
using F = ApplicationEffectsFeedbackEvent;
using X = ApplicationExternalEvent;
using State = ClientModel::ClientState;
using Strings = std::vector<std::string>;

fs::path freshFolder(const std::string& name) {
  static std::atomic<int> counter{0};
  auto folder = fs::temp_directory_path() /
                ("orvanta-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void writeFile(const fs::path& file, bool executable = true) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  ::chmod(file.c_str(), executable ? 0755 : 0644);
}

class AppControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationTermination::setHandler([this] { ++terminations; });
    root = freshFolder("root");
    installs = root / "installs";
    fs::create_directories(installs);
    running = installs / "current" / "Orvanta";
    writeFile(running);
  }

  void TearDown() override {
    if (controller)
      controller->stop();
    if (registry)
      registry->dispose();
    ApplicationTermination::setHandler({});
    fs::remove_all(root);
  }

  void make(bool withMainQueue = false) {
    ServiceFactories factories;
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    registry = TheServices::create(factories);
    controller = makeController<AppController>(AppController::Options{
        .services = registry,
        .eventDispatch = dispatch,
        .capturePermission = permission,
        .installationSearch = PreviousInstallations::Search{{installs}, running},
        .rebootOSUtils = &reboot,
        .unitLocations = UnitLocations{root / "global", root / "user", "/usr/bin/env", std::nullopt},
        .mainQueue = withMainQueue ? &mainQueue : nullptr,
        .answerTermination = [this](bool allow) { answers.push_back(allow); },
    });
    controller->start();
  }

  // Every effect of the events before has run: the loop takes one more event and finishes it.
  void settle() { controller->dispatchEventSync(X{X::SetAppStartTime{ApplicationModel::distantPast()}}); }

  std::shared_ptr<test::FakeApplicationModels> models = std::make_shared<test::FakeApplicationModels>();
  std::shared_ptr<test::RecordingEventDispatch> dispatch = std::make_shared<test::RecordingEventDispatch>();
  std::shared_ptr<platform::FakeCapturePermission> permission =
      std::make_shared<platform::FakeCapturePermission>(false);
  RebootOSUtils reboot;
  ManualMainQueue mainQueue;
  std::vector<bool> answers;
  std::atomic<int> terminations{0};
  fs::path root;
  fs::path installs;
  fs::path running;
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<AppController> controller;
};

// What each event makes the loop send to the other loops, and whether the settings were opened (the
// permission asked for), with no other copy installed.
TEST_F(AppControllerTest, EffectsSendTheirEventsInOrder) {
  struct Case {
    std::string name;
    bool granted;
    ApplicationEvent event;
    Strings expected;
    int settingsOpened;
  };
  const std::vector<Case> cases{
      {"close asks the client loop", false, U{U::Close{}}, {"ClientUserEvent.CloseWindow"}, 0},
      {"unattended on",
       false,
       X{X::SetUnattendedMode{true}},
       {"ClientExternalEvent.BypassConfirmConsent", "ClientExternalEvent.BypassConfirmEndSession",
        "ClientExternalEvent.BypassAutoClose", "SessionExternalEvent.BypassPermissionsRequests"},
       0},
      {"unattended off sends nothing", false, X{X::SetUnattendedMode{false}}, {}, 0},
      {"failed removal shows an error",
       false,
       F{F::DidFailToRemoveExisitingInstallations{"no rights"}},
       {"NotificationsExternalEvent.Confirm(error: no rights)"},
       0},
      {"open settings", false, U{U::OpenScreenRecordingInSettings{}}, {}, 1},
      {"detect with permission granted does nothing",
       true,
       X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{true}},
       {},
       0},
      {"detect without copies opens the settings",
       false,
       X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{true}},
       {},
       1},
      {"quiet detect without copies does nothing",
       false,
       X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{false}},
       {},
       0},
  };
  make();
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    dispatch->clear();
    permission->setGranted(item.granted);
    const int before = permission->requests();
    controller->dispatchEventSync(item.event);
    settle();
    EXPECT_EQ(dispatch->sent(), item.expected);
    EXPECT_EQ(permission->requests() - before, item.settingsOpened);
  }
}

TEST_F(AppControllerTest, ClientModelDrivesCapabilityAndShutdown) {
  models->client->set(test::clientIn(State::initial()));
  make(true);
  permission->setGranted(true);
  models->client->set(test::clientIn(State::permissionsAllowed()));
  ASSERT_TRUE(test::eventually([&] { return controller->model().ableToShareScreen; }));
  permission->setGranted(false);
  models->client->set(test::clientIn(State::permissionsAllowed()));
  ASSERT_TRUE(test::eventually([&] { return !controller->model().ableToShareScreen; }));

  // Every pass through `closed` asks for the termination, on the main queue.
  models->client->set(test::clientIn(State::closed()));
  models->client->set(test::clientIn(State::disconnected()));
  models->client->set(test::clientIn(State::closed()));
  EXPECT_EQ(terminations.load(), 0);
  mainQueue.runPending();
  EXPECT_EQ(terminations.load(), 2);

  // A replaced shutdown is what runs afterwards.
  std::atomic<int> replaced{0};
  controller->setShutdownClient([&] { ++replaced; });
  models->client->set(test::clientIn(State::closed()));
  mainQueue.runPending();
  EXPECT_EQ(replaced.load(), 1);
  EXPECT_EQ(terminations.load(), 2);
}

TEST_F(AppControllerTest, OtherCopiesAreFoundButNeverTheRunningOne) {
  writeFile(installs / "old" / "Orvanta");
  writeFile(installs / "shared" / "deep" / "OrvantaSupport");
  writeFile(installs / "other" / "OrvantaTarsel");   // another program
  writeFile(installs / "notes" / "Orvanta", false);  // not executable
  fs::create_directories(installs / "linked");
  fs::create_symlink(running, installs / "linked" / "Orvanta");  // a link is no copy
  const auto found = PreviousInstallations::find(PreviousInstallations::Search{{installs}, running});
  EXPECT_EQ(found, (Strings{(installs / "old" / "Orvanta").string(),
                            (installs / "shared" / "deep" / "OrvantaSupport").string()}));
  // The running copy is recognised as the same file under another spelling of its path.
  const auto spelled = installs / "current" / ".." / "current" / "Orvanta";
  EXPECT_EQ(PreviousInstallations::find(PreviousInstallations::Search{{installs / "current"}, spelled}),
            Strings{});
  EXPECT_EQ(PreviousInstallations::find(PreviousInstallations::Search{{root / "missing", ""}, running}),
            Strings{});
}

TEST_F(AppControllerTest, AgreeingRemovesTheFoundCopiesWithPkexecThenOpensSettings) {
  test::FakePrivilegedTools tools(root / "tools", "secret");
  const auto old = installs / "old" / "Orvanta";
  const auto shared = installs / "shared" / "OrvantaSupport";
  writeFile(old);
  writeFile(shared);
  make();
  controller->dispatchEventSync(X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{false}});
  settle();
  ASSERT_EQ(dispatch->sent(), Strings{"NotificationsExternalEvent.RemoveExistingCopiesOfAppConfirmation"});
  const auto question = dispatch->removalQuestion();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->paths, (Strings{old.string(), shared.string()}));
  EXPECT_EQ(question->notificationType, NotificationsExternalEvent::NotificationType::error);
  EXPECT_FALSE(question->message.empty());

  question->callback(true);
  ASSERT_TRUE(test::eventually([&] { return permission->requests() == 1; }));
  EXPECT_EQ(tools.calls(),
            (std::vector<Strings>{{"pkexec", "rm", "-rf", "--", old.string(), shared.string()}}));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(shared));
  EXPECT_TRUE(fs::exists(running));
}

TEST_F(AppControllerTest, DecliningOpensTheSettingsAndRemovesNothing) {
  test::FakePrivilegedTools tools(root / "tools", "secret");
  test::LogCapture log;
  writeFile(installs / "old" / "Orvanta");
  make();
  controller->dispatchEventSync(X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{true}});
  settle();
  const auto question = dispatch->removalQuestion();
  ASSERT_TRUE(question);
  question->callback(false);
  ASSERT_TRUE(test::eventually([&] { return permission->requests() == 1; }));
  EXPECT_TRUE(log.waitForContaining(AppController::kComponent, "no settings to open"));
  EXPECT_TRUE(tools.calls().empty());
  EXPECT_TRUE(fs::exists(installs / "old" / "Orvanta"));
}

TEST_F(AppControllerTest, RemovalTouchesOnlyPathsTheLastSearchFound) {
  test::FakePrivilegedTools tools(root / "tools", "secret");
  const auto old = installs / "old" / "Orvanta";
  const auto bystander = root / "bystander";
  writeFile(old);
  writeFile(bystander);
  make();
  // Before any search nothing may be removed.
  controller->dispatchEventSync(U{U::RemoveExisitingInstallations{{old.string()}}});
  settle();
  EXPECT_TRUE(tools.calls().empty());

  controller->dispatchEventSync(X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{false}});
  settle();
  controller->dispatchEventSync(
      U{U::RemoveExisitingInstallations{{bystander.string(), old.string(), "-rf", old.string()}}});
  settle();
  EXPECT_EQ(tools.calls(), (std::vector<Strings>{{"pkexec", "rm", "-rf", "--", old.string()}}));
  EXPECT_TRUE(fs::exists(bystander));
  EXPECT_FALSE(fs::exists(old));
}

TEST_F(AppControllerTest, FailedRemovalIsShownAsAnError) {
  // A pkexec that refuses, as when the user cancels the authentication.
  const auto bin = root / "refusing-bin";
  fs::create_directories(bin);
  std::ofstream(bin / "pkexec") << "#!/bin/sh\necho 'Not authorized' >&2\nexit 126\n";
  ::chmod((bin / "pkexec").c_str(), 0755);
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
  writeFile(installs / "old" / "Orvanta");
  make();
  controller->dispatchEventSync(X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{false}});
  settle();
  dispatch->clear();
  dispatch->removalQuestion()->callback(true);
  ASSERT_TRUE(test::eventually([&] { return !dispatch->sent().empty(); }));
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(dispatch->sent().size(), 1u);
  EXPECT_EQ(dispatch->sent()[0].rfind("NotificationsExternalEvent.Confirm(error: ", 0), 0u);
  EXPECT_NE(dispatch->sent()[0].find("status 126"), std::string::npos);
  EXPECT_EQ(permission->requests(), 0);
  EXPECT_TRUE(fs::exists(installs / "old" / "Orvanta"));
}

TEST_F(AppControllerTest, RebootWithoutSessionIsAllowedAtOnceWithAWarning) {
  test::LogCapture log;
  make(true);
  controller->dispatchEventSync(X{X::RequestReboot{}});
  settle();
  EXPECT_TRUE(controller->model().rebootWaitsResolution);
  mainQueue.runPending();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(log.waitForContaining(AppController::kComponent, "No session to rejoin"));
}

TEST_F(AppControllerTest, RebootWithTheSwitchOffIsAllowedAfterTheDelay) {
  models->session->set(test::sessionIn(SessionModel::SessionState::started(), "S-42"));
  reboot.setCreatePreAndLoginPlistsEnabled(false);
  make(true);
  controller->dispatchEventSync(X{X::RequestReboot{}});
  settle();
  mainQueue.advance(1499ms);
  EXPECT_TRUE(answers.empty());
  mainQueue.advance(1ms);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_FALSE(fs::exists(root / "user" / RunAtLoginConfigurationStep::kLabel));
  EXPECT_TRUE(reboot.installedSteps().empty());
}

TEST_F(AppControllerTest, RebootInstallsTheSameUserLoginStepThenAllowsAfterTheDelay) {
  test::FakePrivilegedTools tools(root / "tools", "secret");
  models->session->set(test::sessionIn(SessionModel::SessionState::started(), "S-42"));
  make(true);
  controller->dispatchEventSync(X{X::RequestReboot{}});
  settle();
  const auto steps = reboot.installedSteps();
  ASSERT_EQ(steps.size(), 1u);
  const auto login = std::dynamic_pointer_cast<RunAtLoginConfigurationStep>(steps[0]);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->code(), "S-42");
  EXPECT_EQ(login->mode(), LoginConfigurationMode::sameuser);
  mainQueue.advance(1400ms);
  EXPECT_TRUE(answers.empty());
  mainQueue.advance(100ms);
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(AppControllerTest, RebootWhosePreparationFailsRefusesTheTermination) {
  // An earlier every-user unit must go first, and the administrator refuses.
  const auto bin = root / "refusing-bin";
  fs::create_directories(bin);
  std::ofstream(bin / "pkexec") << "#!/bin/sh\nexit 126\n";
  ::chmod((bin / "pkexec").c_str(), 0755);
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
  writeFile(root / "global" / std::string(RunAtLoginConfigurationStep::kLabel), false);
  test::LogCapture log;
  models->session->set(test::sessionIn(SessionModel::SessionState::started(), "S-42"));
  make(true);
  controller->dispatchEventSync(X{X::RequestReboot{}});
  settle();
  setenv("PATH", savedPath.c_str(), 1);
  mainQueue.advance(2s);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(log.waitForContaining(AppController::kComponent,
                                    "Could not generate or execute apple script to prepare application work "
                                    "after reboot: "));
  // The request still waits for its resolution: a later one may try again.
  EXPECT_TRUE(controller->model().rebootWaitsResolution);
}

TEST_F(AppControllerTest, RebootAfterAnEveryUserLoginStepIsAllowedAtOnce) {
  test::FakePrivilegedTools tools(root / "tools", "secret");
  fs::create_directories(root / "global");
  reboot.installSteps({std::make_shared<RunAtLoginConfigurationStep>(
                          "S-7", LoginConfigurationMode::crossuser,
                          UnitLocations{root / "global", root / "user", "/usr/bin/env", std::nullopt})},
                      std::nullopt, [](auto) {});
  ASSERT_EQ(reboot.installedSteps().size(), 1u);
  models->session->set(test::sessionIn(SessionModel::SessionState::started(), "S-42"));
  make(true);
  controller->dispatchEventSync(X{X::RequestReboot{}});
  settle();
  mainQueue.runPending();
  EXPECT_EQ(answers, std::vector<bool>{true});
  // Nothing new was installed for this user.
  ASSERT_EQ(reboot.installedSteps().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<RunAtLoginConfigurationStep>(reboot.installedSteps()[0])->code(),
            "S-7");
}

}  // namespace
}  // namespace orvanta
