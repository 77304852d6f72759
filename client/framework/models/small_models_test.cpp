#include <gtest/gtest.h>

#include "client/framework/models/application_model.h"
#include "client/framework/models/state_model.h"
#include "client/framework/observe/data_model_value_type.h"

namespace orvanta {
namespace {

static_assert(DataModelValueType<ApplicationModel>);
static_assert(DataModelValueType<StateModel>);

TEST(SmallModelsTest, FreshStateModelAndItsStateText) {
  StateModel model;
  EXPECT_TRUE(model.focusOnChat);
  EXPECT_FALSE(model.streamPaused);
  EXPECT_EQ(model.stateDescription(), "State [focus-on-chat: true]");
  model.focusOnChat = false;
  model.streamPaused = true;
  EXPECT_EQ(model.stateDescription(), "State [focus-on-chat: false]") << "stream pause is not part of it";
}

TEST(SmallModelsTest, FreshApplicationModelAndItsStateText) {
  ApplicationModel model;
  EXPECT_EQ(model.uiState, ApplicationModel::UIState::hidden);
  EXPECT_FALSE(model.ableToShareScreen);
  EXPECT_FALSE(model.unattendedMode);
  EXPECT_FALSE(model.rebootWaitsResolution);
  EXPECT_EQ(model.appStartTime, ApplicationModel::distantPast());
  EXPECT_EQ(model.stateDescription(),
            "AbleToShareScreen: false\nUnattandedMode: false\nRebootWaitsResolution: false\n"
            "AppStartTime: 0001-01-01 00:00:00 +0000");

  model.uiState = ApplicationModel::UIState::visibile;
  model.unattendedMode = true;
  model.appStartTime = ApplicationModel::Date(std::chrono::duration<double>(1781584200.0));
  EXPECT_EQ(model.stateDescription(),
            "AbleToShareScreen: false\nUnattandedMode: true\nRebootWaitsResolution: false\n"
            "AppStartTime: 2026-06-16 04:30:00 +0000");
}

}  // namespace
}  // namespace orvanta
