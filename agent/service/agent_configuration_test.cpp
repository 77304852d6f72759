#include "agent/service/agent_configuration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// Without a unit named in its settings the agent hands itself over to the unit installed with it.
TEST(AgentConfigurationTest, TheInstalledUnitIsTheDefaultLaunchUnit) {
  char pattern[] = "/tmp/tarsel-settings-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  struct Case {
    const char* settings;  // none: no file at all
    const char* unit;
  };
  const Case cases[] = {
      {nullptr, "orvanta-tarsel.service"},
      {R"({"APIBaseURL":"https://api.example"})", "orvanta-tarsel.service"},
      {R"({"LaunchUnitName":"tarsel-custom.service"})", "tarsel-custom.service"},
      {R"({"LaunchUnitName":""})", "orvanta-tarsel.service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no file");
    const fs::path file = folder / "agent.json";
    fs::remove(file);
    if (c.settings) {
      std::ofstream(file) << c.settings;
      ::chmod(file.c_str(), 0600);
    }
    EXPECT_EQ(AgentConfiguration::load(file).launchUnitName, c.unit);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tarsel
