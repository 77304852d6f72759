#include "client/ui/foundation/qt/qt_window_title_updater.h"

#include <gtest/gtest.h>

#include "client/ui/foundation/fake_window_system.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

TEST(QtWindowTitleUpdaterTest, TheMainWindowFollowsEachBrandedName) {
  test::guiApplication();
  OVTheme theme(nullptr);
  FakeWindowSystem windows;
  const WindowId main = windows.add({theme.appName().toStdString(), {}});
  const WindowId other = windows.add({"Downloads", {}});
  QtWindowTitleUpdater updater(windows, theme);

  for (const char* name : {"Acme Support", "Acme Help"}) {
    BrandingTheme branding;
    branding.appName = name;
    theme.applyBranding(branding);
    EXPECT_EQ(windows.title(main), name);
  }
  EXPECT_EQ(windows.title(other), "Downloads");
  EXPECT_EQ(updater.rule().lastAppName(), "Acme Help");
}

}  // namespace
}  // namespace orvanta
