#include "agent/ui/panes/pane_models.h"

#include <QCoreApplication>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "agent/ui/panes/fake_pane_services.h"
#include "agent/ui/tarsel_view_model.h"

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

}  // namespace
}  // namespace tarsel
