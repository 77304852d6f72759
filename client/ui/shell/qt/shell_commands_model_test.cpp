#include "client/ui/shell/qt/shell_commands_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

TEST(ShellCommandsModelTest, ChoosingACommandRunsTheHandlerOfItsKindAndUnknownIdsDoNothing) {
  test::guiApplication();
  std::vector<std::string> ran;
  ShellCommandsModel model;
  model.setHandlers({.about = [&] { ran.push_back("about"); },
                     .checkForUpdates = [&] { ran.push_back("checkForUpdates"); },
                     .quit = [&] { ran.push_back("quit"); }});
  QSignalSpy triggered(&model, &ShellCommandsModel::triggered);
  EXPECT_TRUE(model.trigger("quit"));
  EXPECT_TRUE(model.trigger("checkForUpdates"));
  EXPECT_TRUE(model.trigger("about"));
  EXPECT_FALSE(model.trigger("newWindow"));
  EXPECT_EQ(ran, (std::vector<std::string>{"quit", "checkForUpdates", "about"}));
  EXPECT_EQ(triggered.count(), 3);
}

TEST(ShellCommandsModelTest, InsideTheAgentTheUpdateCheckCannotBeChosen) {
  test::guiApplication();
  int checks = 0;
  ShellCommandsModel model;
  model.setHandlers({.about = {}, .checkForUpdates = [&] { ++checks; }, .quit = {}});
  QSignalSpy changed(&model, &ShellCommandsModel::commandsChanged);
  model.setUsedInTarsel(true);
  model.setUsedInTarsel(true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model.commands().size(), 2);
  EXPECT_FALSE(model.trigger("checkForUpdates"));
  EXPECT_EQ(checks, 0);
  // A command without a handler is still the shape's: it is logged, not run.
  EXPECT_TRUE(model.trigger("quit"));
}

}  // namespace
}  // namespace orvanta
