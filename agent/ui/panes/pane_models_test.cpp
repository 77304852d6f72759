#include "agent/ui/panes/pane_models.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "agent/service/offline_test_registry.h"
#include "agent/service/rest_service.h"
#include "agent/service/the_services.h"
#include "agent/service/the_storage_service.h"
#include "agent/ui/panes/fake_pane_services.h"
#include "agent/ui/panes/pane_environment.h"
#include "agent/ui/tarsel_view_model.h"
#include "base/manual_scheduler.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "platform/secrets/fake_secret_store.h"

namespace tarsel {
namespace {

using State = TarselClientModel::GroupKeyState;

QCoreApplication& application() {
  static QCoreApplication* instance = [] {
    static int argc = 1;
    static char name[] = "tarsel_panes_tests";
    static char* argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
  }();
  return *instance;
}

bool processEventsUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TarselClientModel withKeyState(State state) {
  TarselClientModel model;
  model.groupKeyState = std::move(state);
  return model;
}

struct Pane {
  std::shared_ptr<FakePaneServices> services = std::make_shared<FakePaneServices>();
  TarselViewModel* viewModel = nullptr;
  std::unique_ptr<SettingsPaneModel> model;

  Pane() {
    application();
    auto owned = std::make_unique<TarselViewModel>(nullptr);
    viewModel = owned.get();
    model = std::make_unique<SettingsPaneModel>(services, UpdaterAccess{}, std::move(owned), nullptr);
  }
};

TEST(SettingsPaneModelTest, TheLoopsOutcomeReachesTheEntryOnlyWhenItChanges) {
  Pane pane;
  pane.services->plain[StorageKey::groupKey] = "abcd";
  pane.model->load();
  EXPECT_EQ(pane.model->bullets(), QString(4, QChar(0x2022)));
  pane.model->groupKeyFocusChanged(true);
  pane.model->groupKeyTextEdited("new");
  // A new value of the loop with the same group-key state leaves the typed text alone.
  pane.viewModel->applyForTesting(withKeyState(State{State::Initial{}}), {});
  EXPECT_EQ(pane.model->deviceGroupKey(), "new");

  pane.model->groupKeyReturnPressed();
  pane.services->plain[StorageKey::groupKey] = "new";
  pane.viewModel->applyForTesting(withKeyState(State{State::ValidatingGroupKey{}}), {});
  EXPECT_EQ(pane.model->groupKeyState(), "validatingGroupKey");
  EXPECT_FALSE(pane.model->validateEnabled());
  pane.viewModel->applyForTesting(withKeyState(State{State::ValidatedGroupKey{{"Acme", 42}}}), {});
  EXPECT_EQ(pane.model->groupKeyState(), "validatedGroupKey");
  EXPECT_EQ(pane.model->orgName(), "Acme");
  EXPECT_EQ(pane.model->orgId(), "42");
  EXPECT_TRUE(pane.model->showMaskedGroupKey());
  EXPECT_EQ(pane.model->bullets(), QString(3, QChar(0x2022)));
}

TEST(SettingsPaneModelTest, ShowingWithoutAStoredKeySetsOnlyThePanesOwnStateBack) {
  Pane pane;
  pane.viewModel->applyForTesting(withKeyState(State{State::InvalidGroupKey{}}), {});
  EXPECT_EQ(pane.model->groupKeyState(), "invalidGroupKey");
  pane.model->load();
  EXPECT_EQ(pane.model->groupKeyState(), "initial");
  EXPECT_EQ(pane.viewModel->groupKeyState(), "invalidGroupKey");
}

TEST(SecurityPaneModelTest, ClosingDropsTheTypedPassword) {
  application();
  auto services = std::make_shared<FakePaneServices>();
  services->plain[StorageKey::authMode] = "password";
  services->encrypted[StorageKey::password] = "stored secret";
  SecurityPaneModel model(services);
  model.load();
  EXPECT_EQ(model.selectedAuthMethod(), "Password");
  EXPECT_EQ(model.password(), "stored secret");
  model.setPassword("typed");
  EXPECT_TRUE(model.saveEnabled());
  model.close();
  EXPECT_EQ(model.password(), "");
  EXPECT_TRUE(services->encryptedWrites.empty());
}

TEST(SecurityPaneModelTest, AMissingKeyringIsShownOnceTheAgentKnows) {
  application();
  struct Case {
    std::optional<bool> atStart;
    std::optional<bool> later;
    bool missing;
  };
  const Case cases[] = {
      {false, std::nullopt, true},  // known before the pane opens
      {true, std::nullopt, false},
      {std::nullopt, false, true},  // still being asked when the pane opens
      {std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    std::optional<bool> keyring = c.atStart;
    SecurityPaneModel model(std::make_shared<FakePaneServices>(), [&keyring] { return keyring; });
    if (c.later) {
      EXPECT_FALSE(model.keyringMissing());
      QSignalSpy spy(&model, &SecurityPaneModel::keyringChanged);
      keyring = c.later;
      if (c.missing)
        ASSERT_TRUE(spy.wait(5000));
      else
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.keyringMissing(), c.missing);
  }
  // Outside the program the keyring counts as reached.
  EXPECT_FALSE(SecurityPaneModel(std::make_shared<FakePaneServices>()).keyringMissing());
}

// The panes over the agent's real registry: the configuration file and the agent loop.
class RegistryPanesTest : public testing::Test {
 protected:
  void SetUp() override {
    application();
    char pattern[] = "/tmp/tarsel-panes-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    registry_ = test::offlineRegistry(folder_, scheduler_);
    services_ = std::make_shared<RegistryPaneServices>(registry_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string configFile() const {
    std::ifstream in(folder_ / "Config.plist", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path folder_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<RegistryPaneServices> services_;
};

TEST_F(RegistryPanesTest, ATypedKeyIsStoredTrimmedByTheLoopAndTheEntryFollowsItsState) {
  auto owned = std::make_unique<TarselViewModel>(registry_);
  auto* viewModel = owned.get();
  SettingsPaneModel pane(services_, UpdaterAccess{}, std::move(owned), nullptr);
  pane.load();
  EXPECT_EQ(pane.groupKeyState(), "initial");
  pane.groupKeyTextEdited(QStringLiteral("\u00a0 ORG-KEY-7 \n"));
  EXPECT_TRUE(pane.validateEnabled());
  pane.validatePressed();
  EXPECT_EQ(pane.deviceGroupKey(), "ORG-KEY-7");
  ASSERT_TRUE(processEventsUntil([&] { return pane.groupKeyState() == "validatingGroupKey"; }));
  EXPECT_EQ(viewModel->groupKeyState(), "validatingGroupKey");
  // The loop stores the key on its own thread, possibly just after the state change is seen here.
  EXPECT_TRUE(
      processEventsUntil([&] { return registry_->storage()->get(StorageKey::groupKey) == "ORG-KEY-7"; }));
  EXPECT_FALSE(pane.validateEnabled()) << "no second press";
}

TEST_F(RegistryPanesTest, DescriptionAndSwitchesReachTheFile) {
  SettingsPaneModel settings(services_, UpdaterAccess{}, std::make_unique<TarselViewModel>(registry_),
                             nullptr);
  settings.load();
  settings.labelEdited(QStringLiteral("Front desk"));
  settings.tagsEdited(QStringLiteral(" a ,b"));
  LogsPaneModel logs(services_);
  logs.load();
  logs.uploadLogToggled(true);
  TheStorageService::Options options;
  options.folder = folder_;
  options.log = [](orvanta::LoggerVerbosity, std::string) {};
  TheStorageService reread(std::move(options));
  EXPECT_EQ(reread.get(StorageKey::label), "Front desk");
  EXPECT_EQ(reread.get(StorageKey::tags), " a ,b");
  EXPECT_EQ(reread.get(StorageKey::uploadLog), "true");
}

TEST_F(RegistryPanesTest, ThePasswordIsNeverWrittenInClear) {
  SecurityPaneModel security(services_);
  security.load();
  security.selectMethod(QStringLiteral("Password"));
  security.setPassword(QStringLiteral(" s3cret-pass "));
  ASSERT_TRUE(security.saveEnabled());
  security.save();
  EXPECT_EQ(registry_->storage()->get(StorageKey::authMode), "password");
  EXPECT_EQ(registry_->storage()->getDecrypted(StorageKey::password), " s3cret-pass ");
  EXPECT_EQ(configFile().find("s3cret-pass"), std::string::npos);
  EXPECT_FALSE(security.saveEnabled());

  SecurityPaneModel again(services_);
  again.load();
  EXPECT_EQ(again.selectedAuthMethod(), "Password");
  EXPECT_EQ(again.password(), " s3cret-pass ");
}

}  // namespace
}  // namespace tarsel
