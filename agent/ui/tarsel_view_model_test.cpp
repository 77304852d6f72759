// The agent's view models and windows over the real loops of a registry of their own: what the views read,
// what the status item's menu and icon show, and the one configure window.
#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QMenu>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "agent/service/offline_test_registry.h"
#include "agent/service/rest_service.h"
#include "agent/service/storage_key.h"
#include "agent/service/the_services.h"
#include "agent/service/the_storage_service.h"
#include "agent/ui/configure_window.h"
#include "agent/ui/permissions_view_model.h"
#include "agent/ui/tarsel_status_item.h"
#include "agent/ui/tarsel_view_model.h"
#include "agent/ui/test_application.h"
#include "base/manual_scheduler.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "platform/secrets/fake_secret_store.h"

Q_IMPORT_QML_PLUGIN(Orvanta_TarselPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_Tarsel_PanesPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::application;
using test::processEventsUntil;

class TarselViewModelTest : public testing::Test {
 protected:
  void SetUp() override {
    application();
    char pattern[] = "/tmp/tarsel-view-model-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    registry_ = test::offlineRegistry(folder_, scheduler_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<TheServices> registry_;
};

TEST_F(TarselViewModelTest, FollowsTheLoopsAndSendsTrimmedKeys) {
  TarselViewModel viewModel(registry_);
  // Before the loop's first value: nothing runs and no key is known.
  EXPECT_EQ(viewModel.sessionStatusText(), "not running. Check group key");
  EXPECT_EQ(viewModel.agentStatusText(), "Awaiting group key...");
  EXPECT_TRUE(viewModel.agentBusy());
  EXPECT_EQ(viewModel.sessionIcon(), "icon-bar-screen-sharing-red");

  viewModel.validateGroupKey(QStringLiteral("  KEY-2\n"));
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.groupKeyState() != "initial"; }));
  EXPECT_EQ(viewModel.groupKeyState(), "validatingGroupKey");

  viewModel.showToast(QStringLiteral("hello"));
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.toasts() == QStringList{"hello"}; }));
  // A second view model follows the same models.
  TarselViewModel other(registry_);
  EXPECT_TRUE(processEventsUntil([&] { return other.toasts() == QStringList{"hello"}; }));
}

TEST_F(TarselViewModelTest, StoredKeyAndAuthMode) {
  TarselViewModel viewModel(registry_);
  auto storage = registry_->storage();
  EXPECT_EQ(viewModel.storedGroupKeyLength(), 0);
  storage->set(" \tKEY-1\n", StorageKey::groupKey);
  EXPECT_EQ(viewModel.storedGroupKeyLength(), 5);
  storage->set("   ", StorageKey::groupKey);
  EXPECT_EQ(viewModel.storedGroupKeyLength(), 0);

  struct Case {
    std::optional<std::string> mode;
    std::optional<std::string> password;
    int expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0}, {"noauth", std::nullopt, 0}, {"native", std::nullopt, 1},
      {"password", std::nullopt, 2},   {"Password", "secret", 2},   {"Password", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    storage->set(c.mode, StorageKey::authMode);
    if (c.password)
      storage->setEncrypted(*c.password, StorageKey::password);
    else
      storage->remove(StorageKey::password);
    EXPECT_EQ(viewModel.authMode(), c.expected) << c.mode.value_or("(none)");
  }
}

TarselClientModel modelWith(TarselClientModel::TarselClientState state,
                            TarselClientModel::GroupKeyState key,
                            SupportAppStatus session,
                            bool hideUI,
                            std::optional<TarselClientModel::LaunchMode> launchMode) {
  TarselClientModel model;
  model.state = std::move(state);
  model.groupKeyState = std::move(key);
  model.supportAppState = session;
  model.hideUI = hideUI;
  model.launchMode = launchMode;
  return model;
}

TEST_F(TarselViewModelTest, TheStatusItemFollowsTheModelAndThePermissions) {
  using State = TarselClientModel::TarselClientState;
  using Key = TarselClientModel::GroupKeyState;
  using Mode = TarselClientModel::LaunchMode;
  TarselViewModel viewModel(nullptr);
  bool captureGranted = true;
  PermissionsViewModel permissions(false, {[&] { return captureGranted; }, [] { return true; }});
  ASSERT_TRUE(processEventsUntil([&] { return permissions.missingPermissions().empty(); }));
  int fileTransfers = 0;
  TarselStatusItem item(viewModel, permissions, {{TarselMenuAction::fileTransfer, [&] { ++fileTransfers; }}});
  ASSERT_EQ(item.menu()->actions().size(), 5);
  auto* fileTransfer = item.menu()->actions()[1];
  EXPECT_EQ(fileTransfer->text(), "File Transfer");

  struct Case {
    const char* name;
    TarselClientModel model;
    bool captureGranted;
    const char* icon;
    bool fileTransfer;
  };
  const Key validated{Key::ValidatedGroupKey{{"Ann", 7}}};
  const Case cases[] = {
      {"connected, hidden session streaming",
       modelWith({State::Connected{}}, validated, SupportAppStatus::streaming, true, Mode::unattended), true,
       "tarselIcon", true},
      {"attended",
       modelWith({State::Connected{}}, validated, SupportAppStatus::streaming, true, Mode::attended), true,
       "tarselIcon", false},
      {"visible",
       modelWith({State::Connected{}}, validated, SupportAppStatus::streaming, false, std::nullopt), true,
       "tarselIcon", false},
      {"not streaming",
       modelWith({State::Connected{}}, validated, SupportAppStatus::running, true, std::nullopt), true,
       "tarselIcon", false},
      {"capture missing",
       modelWith({State::Connected{}}, validated, SupportAppStatus::notrunning, true, std::nullopt), false,
       "tarselIconError", false},
      {"connecting",
       modelWith({State::Connecting{}}, validated, SupportAppStatus::notrunning, true, std::nullopt), true,
       "tarselIconError", false},
      {"no key",
       modelWith({State::Connected{}}, {Key::Initial{}}, SupportAppStatus::notrunning, true, std::nullopt),
       true, "tarselIconError", false},
  };
  for (const auto& c : cases) {
    captureGranted = c.captureGranted;
    permissions.checkPermissions();
    viewModel.applyForTesting(c.model, {});
    EXPECT_EQ(item.iconName(), c.icon) << c.name;
    EXPECT_EQ(fileTransfer->isEnabled(), c.fileTransfer) << c.name;
    for (int i : {0, 2, 3, 4})
      EXPECT_TRUE(item.menu()->actions()[i]->isEnabled()) << c.name;
  }
  fileTransfer->setEnabled(true);
  fileTransfer->trigger();
  EXPECT_EQ(fileTransfers, 1);
}

TEST_F(TarselViewModelTest, PermissionsListScreenRecordingFirstAfterTheFirstCheck) {
  struct Case {
    bool capture;
    bool control;
    QStringList missing;
    QString header;
  };
  const Case cases[] = {
      {true, true, {}, "App is missing 0 permissions:"},
      {false, true, {"screenRecording"}, "App is missing 1 permission:"},
      {true, false, {"accessibility"}, "App is missing 1 permission:"},
      {false, false, {"screenRecording", "accessibility"}, "App is missing 2 permissions:"},
  };
  for (const auto& c : cases) {
    PermissionsViewModel permissions(false, {[&] { return c.capture; }, [&] { return c.control; }});
    // Empty until the queued first check has run.
    EXPECT_TRUE(permissions.missingPermissions().empty());
    int changes = 0;
    QObject::connect(&permissions, &PermissionsViewModel::missingPermissionsChanged, [&] { ++changes; });
    ASSERT_TRUE(processEventsUntil([&] { return changes > 0; }));
    EXPECT_EQ(permissions.missingPermissionNames(), c.missing);
    if (!c.missing.isEmpty()) {
      EXPECT_EQ(permissions.header(), c.header);
    }
  }
}

TEST_F(TarselViewModelTest, ConfigureOpensOneWindowAtItsPlaceAndClosingChecksForUpdates) {
  QQmlEngine engine;
  orvanta::setUpFoundationEngine(engine);
  int made = 0;
  int closed = 0;
  ConfigureWindow configure(
      engine,
      [&] {
        ++made;
        return std::make_unique<TarselViewModel>(registry_);
      },
      [&] { ++closed; });
  configure.open();
  auto* first = configure.window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->status(), QQuickView::Ready);
  configure.open();
  EXPECT_EQ(configure.window(), first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(first->size(), QSize(670, 380));
  EXPECT_TRUE(first->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(first->flags() & Qt::WindowMinimizeButtonHint);
  const auto screen = QGuiApplication::primaryScreen()->geometry();
  // The window's frame (as the platform draws it) sits at the computed origin.
  const QPoint origin(screen.x() + screen.width() - 670 - 200, screen.y() + 20);
  EXPECT_EQ(first->framePosition(), origin);
  auto* content = first->rootObject();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->property("selectedItem").toString(), "settings");

  first->close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(configure.window(), nullptr);
  configure.open();
  EXPECT_NE(configure.window(), nullptr);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(configure.window()->framePosition(), origin);
}

}  // namespace
}  // namespace tarsel
