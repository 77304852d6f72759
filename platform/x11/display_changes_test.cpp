#include <gtest/gtest.h>

#include "platform/x11/display_configuration.h"
#include "platform/x11/fake_display_configuration_monitor.h"

namespace platform {
namespace {

using Fake = FakeDisplayConfigurationMonitor;

TEST(DisplayChangesTest, SnapshotsDifferByTheseFlags) {
  const DisplayState a = Fake::display(1, Rect{0, 0, 1920, 1080}, DisplayMode{1920, 1080, 60}, true);
  const DisplayState b = Fake::display(2, Rect{1920, 0, 1280, 1024}, DisplayMode{1280, 1024, 60});
  auto with = [](DisplayState d, auto change) {
    change(d);
    return d;
  };
  struct Case {
    const char* name;
    std::vector<DisplayState> before;
    std::vector<DisplayState> after;
    std::vector<DisplayChange> changes;
  };
  const std::vector<Case> cases = {
      {"nothing", {a, b}, {a, b}, {}},
      {"added, not primary", {a}, {a, b}, {{2, kDisplayAdd}}},
      {"added as primary", {}, {a}, {{1, kDisplayAdd | kDisplaySetMain}}},
      {"removed first",
       {a, b},
       {with(a, [](auto& d) { d.mode->refreshRate = 75; })},
       {{2, kDisplayRemove}, {1, kDisplaySetMode}}},
      {"new mode and size",
       {b},
       {with(b,
             [](auto& d) {
               d.mode = DisplayMode{1024, 768, 60};
               d.info.frame.width = 1024;
               d.info.frame.height = 768;
             })},
       {{2, kDisplaySetMode}}},
      {"resized without a mode change",
       {b},
       {with(b, [](auto& d) { d.info.frame.width = 1000; })},
       {{2, kDisplayDesktopShapeChanged}}},
      {"moved", {b}, {with(b, [](auto& d) { d.info.frame.x = 0; })}, {{2, kDisplayMoved}}},
      {"made primary",
       {a, b},
       {with(a, [](auto& d) { d.info.primary = false; }), with(b, [](auto& d) { d.info.primary = true; })},
       {{2, kDisplaySetMain}}},
      {"mirrored and back", {b}, {with(b, [](auto& d) { d.mirrored = true; })}, {{2, kDisplayMirror}}},
      {"unmirrored", {with(b, [](auto& d) { d.mirrored = true; })}, {b}, {{2, kDisplayUnMirror}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(displayChanges(c.before, c.after), c.changes) << c.name;
}

}  // namespace
}  // namespace platform
