#include "client/framework/registry/the_data_model_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_services.h"

namespace orvanta {
namespace {

using test::FunctionControllerFactory;

struct StateUserEventForTest {
  struct FocusChat {
    bool focus;
  };
  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<FocusChat> value;
};

struct NoEffectForTest {
  std::variant<std::monostate> value;
};

class StateLoop final : public ControllerWithEventHandlers<StateModel,
                                                           StateUserEventForTest,
                                                           NoEffectsFeedbackEvent,
                                                           NoExternalEvent,
                                                           NoEffectForTest> {
 public:
  explicit StateLoop(ConstructionKey key) : ControllerWithEventHandlers(key) {}
  ControllerKind kind() const override { return ControllerKind::state; }

 protected:
  Result updateForUserEvent(const StateModel& model, const StateUserEventForTest& event) override {
    StateModel next = model;
    next.focusOnChat = std::get<StateUserEventForTest::FocusChat>(event.value).focus;
    return Result::next(next);
  }
};

class TheDataModelServiceTest : public testing::Test {
 protected:
  TheDataModelServiceTest() {
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] {
      controllerService = std::make_shared<TheControllerService>(
          std::make_shared<FunctionControllerFactory>([this](const std::shared_ptr<Services>&) {
            // The state loop does not exist yet while the data-model service is created.
            valueBeforeSetup = dataModel->stateModel();
            stateLoop = makeController<StateLoop>();
            return std::vector<std::shared_ptr<ControllerBase>>{stateLoop};
          }));
      return ServiceEntry<ControllerService>::of(controllerService);
    };
    factories.slot<DataModelService>() = [this] {
      dataModel = std::make_shared<TheDataModelService>();
      return ServiceEntry<DataModelService>::of(dataModel);
    };
    registry = TheServices::create(factories);
  }

  std::shared_ptr<TheControllerService> controllerService;
  std::shared_ptr<TheDataModelService> dataModel;
  std::shared_ptr<StateLoop> stateLoop;
  std::optional<StateModel> valueBeforeSetup;
  std::shared_ptr<TheServices> registry;
};

TEST_F(TheDataModelServiceTest, ReturnsTheOwningLoopsCurrentValueOnlyWhileItIsRegistered) {
  EXPECT_FALSE(valueBeforeSetup.has_value());
  auto initial = dataModel->stateModel();
  ASSERT_TRUE(initial.has_value());
  EXPECT_EQ(*initial, StateModel{});

  controllerService->eventDispatch()->send(StateUserEventForTest{StateUserEventForTest::FocusChat{false}});
  EXPECT_FALSE(dataModel->stateModel()->focusOnChat);
  EXPECT_FALSE(dataModel->applicationModel().has_value()) << "no loop owns the application model here";

  registry->dispose();
  EXPECT_FALSE(dataModel->stateModel().has_value());
  EXPECT_FALSE(dataModel->stateModelPublisher().has_value());
}

TEST_F(TheDataModelServiceTest, PublisherDeliversTheCurrentValueThenEachNewOne) {
  std::mutex lock;
  std::vector<bool> seen;
  auto publisher = dataModel->stateModelPublisher();
  ASSERT_TRUE(publisher.has_value());
  Cancellable subscription = publisher->sink([&](const StateModel& model) {
    std::lock_guard<std::mutex> guard(lock);
    seen.push_back(model.focusOnChat);
  });
  controllerService->eventDispatch()->send(StateUserEventForTest{StateUserEventForTest::FocusChat{false}});
  controllerService->eventDispatch()->send(StateUserEventForTest{StateUserEventForTest::FocusChat{true}});
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_THAT(seen, testing::ElementsAre(true, false, true));
}

TEST_F(TheDataModelServiceTest, ReadsNothingWithoutARegistry) {
  TheDataModelService orphan;
  EXPECT_FALSE(orphan.stateModel().has_value());
  EXPECT_FALSE(orphan.model<test::CounterModel>().has_value());
}

}  // namespace
}  // namespace orvanta
