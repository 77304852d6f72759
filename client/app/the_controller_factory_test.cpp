#include "client/app/the_controller_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/collaboration/chat_controller.h"
#include "client/collaboration/chat_info_controller.h"
#include "client/collaboration/enhanced_logging_controller.h"
#include "client/collaboration/laser_pointer_controller.h"
#include "client/collaboration/the_enhanced_logging_service.h"
#include "client/collaboration/whiteboard_controller.h"
#include "client/commandagent/ai_agent_controller.h"
#include "client/app/core_services.h"
#include "client/control/session/session_controller.h"
#include "client/control/state/state_controller.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/metrics/metrics_controller.h"
#include "client/ui/collaboration/qt/the_laser_pointer_service.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

TEST(TheControllerFactoryTest, OneControllerPerKindEachLoopOnItsModelsThreadSetUpInCreationOrder) {
  test::LogCapture capture;
  auto registry = TheServices::create(coreServiceFactories());
  auto service = std::dynamic_pointer_cast<TheControllerService>(registry->controller());
  ASSERT_NE(service, nullptr);
  const auto controllers = service->controllers();

  // Every kind but "unknown", once each.
  std::set<ControllerKind> kinds;
  for (const auto& controller : controllers) {
    EXPECT_NE(controller->kind(), ControllerKind::unknown);
    EXPECT_TRUE(kinds.insert(controller->kind()).second) << displayName(controller->kind()) << " twice";
  }
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(ControllerKind::aiAgent));  // the last kind

  // A controller with a model runs its loop on "<Model> Thread"; one without has no thread.
  for (const auto& controller : controllers) {
    SCOPED_TRACE(std::string(displayName(controller->kind())));
    if (auto provider = controller->anyDataProvider()) {
      EXPECT_EQ(controller->threadLabel(), std::string(provider->typeName()) + " Thread");
    } else {
      EXPECT_EQ(controller->threadLabel(), "");
    }
  }

  // The service sets them up in the order the factory made them, after the factory's own line.
  const std::string last = "Setup Controller " + std::string(displayName(controllers.back()->kind()));
  ASSERT_TRUE(capture.waitFor("Controller Service", last));
  std::vector<std::string> lines;
  for (const auto& entry : capture.entries()) {
    if (entry.component == "CoreControllerFactory" || entry.component == "Controller Service") {
      lines.push_back(entry.message);
    }
  }
  std::vector<std::string> expected = {"create core controllers()", "Setup Controllers"};
  for (const auto& controller : controllers) {
    expected.push_back("Setup Controller " + std::string(displayName(controller->kind())));
  }
  EXPECT_EQ(lines, expected);
  EXPECT_NE(std::dynamic_pointer_cast<SessionController>(service->controller(ControllerKind::session)),
            nullptr);
  // The collaboration loops are the real ones, each attached to its channel of this registry.
  auto chat = std::dynamic_pointer_cast<ChatController>(service->controller(ControllerKind::chat));
  ASSERT_NE(chat, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<ChatInfoController>(service->controller(ControllerKind::chatInfo)),
            nullptr);
  EXPECT_NE(
      std::dynamic_pointer_cast<LaserPointerController>(service->controller(ControllerKind::laserPointer)),
      nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<WhiteboardController>(service->controller(ControllerKind::whiteboard)),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<EnhancedLoggingController>(
                service->controller(ControllerKind::enhancedLogging)),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<AIAgentController>(service->controller(ControllerKind::aiAgent)),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<MetricsController>(service->controller(ControllerKind::metrics)),
            nullptr);
  // The program's services behind them, not the placeholders.
  EXPECT_NE(std::dynamic_pointer_cast<TheEnhancedLoggingService>(registry->enhancedLogging()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TheLaserPointerService>(registry->laserPointer()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<StateController>(service->controller(ControllerKind::state)), nullptr);

  registry->dispose();
  EXPECT_TRUE(service->controllers().empty());
  EXPECT_FALSE(chat->hasRunningLoop());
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
