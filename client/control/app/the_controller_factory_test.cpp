#include "client/control/app/the_controller_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/control/app/core_services.h"
#include "client/control/placeholder_controllers.h"
#include "client/framework/registry/the_controller_service.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

template <typename Controller>
std::function<std::string(const std::shared_ptr<ControllerBase>&)> labelOf() {
  return [](const std::shared_ptr<ControllerBase>& controller) -> std::string {
    auto typed = std::dynamic_pointer_cast<Controller>(controller);
    return typed ? typed->dispatchQueue().label() : "<other type>";
  };
}

struct Row {
  ControllerKind kind;
  std::string displayName;
  std::function<std::string(const std::shared_ptr<ControllerBase>&)> label;
  std::string expectedLabel;
};

TEST(TheControllerFactoryTest, BuildsTheSixteenControllersInOrderWithKindNameAndThread) {
  const std::vector<Row> rows = {
      {ControllerKind::fileTransfer, "FileTransfer Controller", labelOf<PlaceholderFileTransferController>(),
       "FileTransferModel Thread"},
      {ControllerKind::streaming, "Streaming Controller", labelOf<PlaceholderStreamingController>(),
       "StreamingModel Thread"},
      {ControllerKind::transport, "Transport Controller", labelOf<PlaceholderTransportController>(),
       "TransportModel Thread"},
      {ControllerKind::remoteControl, "Remote Control", labelOf<PlaceholderRemoteControlController>(),
       "RemoteControlModel Thread"},
      {ControllerKind::laserPointer, "Laser Pointer", labelOf<PlaceholderLaserPointerController>(),
       "LaserPointerModel Thread"},
      {ControllerKind::whiteboard, "Whiteboard", nullptr, ""},
      {ControllerKind::session, "Session Controller", labelOf<PlaceholderSessionController>(),
       "SessionModel Thread"},
      {ControllerKind::chatInfo, "Chat Info Controller", labelOf<PlaceholderChatInfoController>(),
       "ChatInfoModel Thread"},
      {ControllerKind::chat, "Chat Controller", labelOf<PlaceholderChatController>(), "ChatModel Thread"},
      {ControllerKind::client, "Client Controller", labelOf<PlaceholderClientController>(),
       "ClientModel Thread"},
      {ControllerKind::notifications, "Notifications Controller",
       labelOf<PlaceholderNotificationsController>(), "NotificationsModel Thread"},
      {ControllerKind::state, "State Controller", labelOf<PlaceholderStateController>(), "StateModel Thread"},
      {ControllerKind::app, "App Controller", labelOf<PlaceholderAppController>(), "ApplicationModel Thread"},
      {ControllerKind::enhancedLogging, "Enhanced Logging", labelOf<PlaceholderEnhancedLoggingController>(),
       "EnhancedLoggingModel Thread"},
      {ControllerKind::aiAgent, "AI Agent Controller", labelOf<PlaceholderAIAgentController>(),
       "AIAgentModel Thread"},
      {ControllerKind::metrics, "Metrics Controller", labelOf<PlaceholderMetricsController>(),
       "MetricsModel Thread"},
  };

  test::LogCapture capture;
  auto registry = TheServices::create(coreServiceFactories());
  auto service = std::dynamic_pointer_cast<TheControllerService>(registry->controller());
  ASSERT_NE(service, nullptr);
  const auto controllers = service->controllers();
  ASSERT_EQ(controllers.size(), rows.size());
  for (size_t index = 0; index < rows.size(); ++index) {
    SCOPED_TRACE(rows[index].displayName);
    EXPECT_EQ(controllers[index]->kind(), rows[index].kind);
    EXPECT_EQ(displayName(controllers[index]->kind()), rows[index].displayName);
    if (rows[index].label) {
      EXPECT_EQ(rows[index].label(controllers[index]), rows[index].expectedLabel);
    } else {
      EXPECT_FALSE(controllers[index]->anyDataProvider().has_value()) << "no loop, no model";
    }
  }

  // Set up in that order, each announced by its display name, after the factory's own line.
  ASSERT_TRUE(capture.waitFor("Controller Service", "Setup Controller Metrics Controller"));
  std::vector<std::string> lines;
  for (const auto& entry : capture.entries()) {
    if (entry.component == "CoreControllerFactory" || entry.component == "Controller Service") {
      lines.push_back(entry.message);
    }
  }
  std::vector<std::string> expected = {"create core controllers()", "Setup Controllers"};
  for (const auto& row : rows) {
    expected.push_back("Setup Controller " + row.displayName);
  }
  EXPECT_EQ(lines, expected);
  // Every placeholder says that its feature is not built yet.
  EXPECT_TRUE(capture.waitFor("Session Controller",
                              "Session Controller is not built yet: its events change nothing."));

  registry->dispose();
  for (const auto& row : rows) {
    EXPECT_EQ(service->controller(row.kind), nullptr);
  }
  for (size_t index = 0; index < rows.size(); ++index) {
    if (auto loop = std::dynamic_pointer_cast<PlaceholderStateController>(controllers[index])) {
      EXPECT_FALSE(loop->hasRunningLoop());
    }
  }
}

TEST(TheControllerFactoryTest, EachCallBuildsAnIndependentSet) {
  auto registry = TheServices::create(ServiceFactories{});
  TheControllerFactory factory;
  auto first = factory.createCoreControllers(registry);
  auto second = factory.createCoreControllers(registry);
  ASSERT_EQ(first.size(), 16u);
  ASSERT_EQ(second.size(), 16u);
  for (size_t index = 0; index < first.size(); ++index) {
    EXPECT_NE(first[index], second[index]);
    EXPECT_EQ(first[index]->kind(), second[index]->kind());
  }
  for (const auto& controller : first) {
    controller->stop();
  }
  for (const auto& controller : second) {
    controller->stop();
  }
}

}  // namespace
}  // namespace orvanta
