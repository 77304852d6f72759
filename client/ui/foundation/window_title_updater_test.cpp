#include "client/ui/foundation/window_title_updater.h"

#include <gtest/gtest.h>

#include "client/ui/foundation/fake_window_system.h"

namespace orvanta {
namespace {

TEST(WindowTitleUpdaterTest, RetitlesTheWindowCarryingTheLastName) {
  struct Case {
    const char* name;
    std::vector<std::string> titles;
    std::optional<std::string> newName;
    std::vector<std::string> expectedTitles;
    std::string expectedLast;
  };
  for (const Case& item : std::vector<Case>{
           {"renamed", {"Other", "Orvanta", "Orvanta"}, "Brand", {"Other", "Brand", "Orvanta"}, "Brand"},
           {"empty name", {"Orvanta"}, "", {"Orvanta"}, "Orvanta"},
           {"no name", {"Orvanta"}, std::nullopt, {"Orvanta"}, "Orvanta"},
           {"no window with the last name", {"Other"}, "Brand", {"Other"}, "Brand"},
       }) {
    SCOPED_TRACE(item.name);
    FakeWindowSystem windows;
    for (const auto& title : item.titles)
      windows.add({title, {}});
    WindowTitleUpdater updater(windows);
    updater.onAppear(std::string("Orvanta"));
    updater.onAppNameChange(item.newName);
    std::vector<std::string> titles;
    for (WindowId window : windows.windows())
      titles.push_back(windows.title(window));
    EXPECT_EQ(titles, item.expectedTitles);
    EXPECT_EQ(updater.lastAppName(), item.expectedLast);
  }
}

}  // namespace
}  // namespace orvanta
