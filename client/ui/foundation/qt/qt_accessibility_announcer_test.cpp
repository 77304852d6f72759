#include "client/ui/foundation/qt/qt_accessibility_announcer.h"

#include <QAccessible>
#include <QCoreApplication>

#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

TEST(QtAccessibilityAnnouncerTest, SendsAnAlertWithTheTextFromAnyThread) {
  test::guiApplication();
  std::vector<std::pair<QAccessible::Role, QString>> alerts;
  QtAccessibilityAnnouncer announcer([&](QAccessibleEvent& event) {
    ASSERT_EQ(event.type(), QAccessible::Alert);
    QAccessibleInterface* accessible = event.accessibleInterface();
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    alerts.emplace_back(accessible->role(), accessible->text(QAccessible::Name));
  });
  announcer.announce("Session started");
  std::thread([&] { announcer.announce("A file arrived"); }).join();
  ASSERT_TRUE(test::processEventsUntil([&] { return alerts.size() == 2; }));
  EXPECT_EQ(alerts[0], std::make_pair(QAccessible::AlertMessage, QStringLiteral("Session started")));
  EXPECT_EQ(alerts[1], std::make_pair(QAccessible::AlertMessage, QStringLiteral("A file arrived")));
}

}  // namespace
}  // namespace orvanta
