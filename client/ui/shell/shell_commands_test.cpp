#include "client/ui/shell/shell_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

std::string keyText(std::string_view key) {
  return "T:" + std::string(key);
}

std::vector<std::string> ids(const std::vector<ShellCommand>& commands) {
  std::vector<std::string> result;
  for (const auto& command : commands)
    result.push_back(command.id);
  return result;
}

TEST(ShellCommandsTest, BothShapesOfferTheSameCommandsAndTheAgentsCopyHasNoUpdateItem) {
  for (const auto shape : {AppShape::windowed, AppShape::headless}) {
    EXPECT_EQ(ids(shellCommands(shape, false, keyText)),
              (std::vector<std::string>{"about", "checkForUpdates", "quit"}));
    EXPECT_EQ(ids(shellCommands(shape, true, keyText)), (std::vector<std::string>{"about", "quit"}));
  }
}

TEST(ShellCommandsTest, LabelsComeFromTheTranslationsAndQuitHasItsShortcut) {
  const auto commands = shellCommands(AppShape::windowed, false, keyText);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0], (ShellCommand{ShellCommandKind::about, "about", "T:AboutOrvanta", ""}));
  EXPECT_EQ(commands[1].label, "T:CheckForUpdates \u2026");
  EXPECT_EQ(commands[2], (ShellCommand{ShellCommandKind::quit, "quit", "T:Quit", "Ctrl+Q"}));
}

}  // namespace
}  // namespace orvanta
