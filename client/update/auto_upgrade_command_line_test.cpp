#include "client/update/auto_upgrade_command_line.h"

#include <gtest/gtest.h>

#include "client/config/command_line_arguments.h"
#include "client/update/app_updater.h"
#include "client/update/fake_updater_object.h"

namespace orvanta {
namespace {

TEST(AutoUpgradeCommandLineTest, FormsWordsAndFlags) {
  struct Case {
    std::vector<std::string> arguments;
    bool checksBefore;
    bool downloadsBefore;
    std::optional<int> status;
    std::vector<std::string> printed;
    bool checksAfter;
    bool downloadsAfter;
  };
  const Case cases[] = {
      {{"Orvanta", "autoupgrade=ENABLED"}, false, false, 0, {"autoupgrade is set to 'Enabled'"}, true, true},
      {{"Orvanta", "autoupgrade=checkonly"},
       true,
       true,
       0,
       {"autoupgrade is set to 'CheckOnly'"},
       true,
       false},
      {{"Orvanta", "autoupgrade=Disabled"},
       true,
       true,
       0,
       {"autoupgrade is set to 'Disabled'"},
       false,
       false},
      {{"Orvanta", "autoupgrade=sometimes"},
       true,
       false,
       2,
       {"Unknown autoupgrade value: 'sometimes'"},
       true,
       false},
      {{"Orvanta", "autoupgrade="}, true, false, 2, {"Unknown autoupgrade value: ''"}, true, false},
      {{"Orvanta", "autoupgrade"}, true, true, 0, {"Enabled"}, true, true},
      {{"Orvanta", "autoupgrade"}, true, false, 0, {"CheckOnly"}, true, false},
      {{"Orvanta", "autoupgrade"}, false, true, 0, {"Disabled"}, false, true},
      {{"Orvanta", "autoupgrade", "autoupgrade=CheckOnly"},
       false,
       false,
       0,
       {"autoupgrade is set to 'CheckOnly'"},
       true,
       false},
      {{"Orvanta", "autoupgrade=Disabled", "autoupgrade=Enabled"},
       true,
       true,
       0,
       {"autoupgrade is set to 'Disabled'"},
       false,
       false},
      {{"Orvanta", "AUTOUPGRADE=Enabled"}, false, false, std::nullopt, {}, false, false},
      {{"Orvanta", "-autoupgrade", "code=123"}, false, false, std::nullopt, {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    auto engine = std::make_shared<FakeUpdaterObject>();
    engine->checks = c.checksBefore;
    engine->downloads = c.downloadsBefore;
    std::vector<std::string> printed;
    AppUpdaterEnvironment environment;
    environment.makeUpdaterObject = [engine](AppUpdater&) { return engine; };
    environment.publicKey = [] { return std::optional<std::string>("a2V5"); };
    environment.print = [&printed](std::string_view line) { printed.emplace_back(line); };
    auto updater = AppUpdater::create(environment);
    const CommandLineArguments arguments(c.arguments, "user", "/opt/orvanta/bin/Orvanta");
    EXPECT_EQ(handleAutoUpgradeCommandLine(arguments, *updater), c.status);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(engine->checks, c.checksAfter);
    EXPECT_EQ(engine->downloads, c.downloadsAfter);
    // The updater is started only when the option is there.
    EXPECT_EQ(engine->starts, c.status ? 1 : 0);
  }
}

}  // namespace
}  // namespace orvanta
