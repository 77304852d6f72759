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
  struct Sent {
    QAccessible::Event type;
    QAccessible::Role role;
    QString text;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
  QtAccessibilityAnnouncer announcer([&](QAccessibleEvent& event) {
    QAccessibleInterface* accessible = event.accessibleInterface();
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    sent.push_back({event.type(), accessible->role(), accessible->text(QAccessible::Name)});
  });
  announcer.announce("Session started");
  std::thread([&] { announcer.announce("A file arrived"); }).join();
  ASSERT_TRUE(test::processEventsUntil([&] { return sent.size() == 6; }));
  // Each text as an alert, and as the alert object's new name and its showing (what the Linux bridge passes on).
  std::vector<Sent> expected;
  for (const QString& text : {QStringLiteral("Session started"), QStringLiteral("A file arrived")}) {
    for (const auto type : {QAccessible::Alert, QAccessible::NameChanged, QAccessible::ObjectShow})
      expected.push_back({type, QAccessible::AlertMessage, text});
  }
  EXPECT_TRUE(sent == expected);
}

}  // namespace
}  // namespace orvanta
