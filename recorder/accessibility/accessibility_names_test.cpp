#include <gtest/gtest.h>

#include "recorder/accessibility/action.h"
#include "recorder/accessibility/attribute.h"
#include "recorder/accessibility/ax_error.h"
#include "recorder/accessibility/ax_notification.h"
#include "recorder/accessibility/orientation.h"
#include "recorder/accessibility/role.h"
#include "recorder/accessibility/subrole.h"

namespace kestrix {
namespace {

TEST(AccessibilityNames, ErrorTextsNameEveryCode) {
  struct Case {
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0, "AXError.Success"},
      {-25200, "AXError.Failure"},
      {-25201, "AXError.IllegalArgument"},
      {-25202, "AXError.InvalidUIElement"},
      {-25203, "AXError.InvalidUIElementObserver"},
      {-25204, "AXError.CannotComplete"},
      {-25205, "AXError.AttributeUnsupported"},
      {-25206, "AXError.ActionUnsupported"},
      {-25207, "AXError.NotificationUnsupported"},
      {-25208, "AXError.NotImplemented"},
      {-25209, "AXError.NotificationAlreadyRegistered"},
      {-25210, "AXError.NotificationNotRegistered"},
      {-25211, "AXError.APIDisabled"},
      {-25212, "AXError.NoValue"},
      {-25213, "AXError.ParameterizedAttributeUnsupported"},
      {-25214, "AXError.NotEnoughPrecision"},
      {-25215, "AXError.<Unknown>"},
      {1, "AXError.<Unknown>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(axErrorText(static_cast<AXError>(c.code)), c.text) << c.code;
  EXPECT_EQ(kAXErrorDomain, "ApplicationServices.AXError");
}

TEST(AccessibilityNames, TablesHaveEveryCaseWithItsRawValue) {
  EXPECT_EQ(kAXNotificationRawValues.size(), 35u);
  EXPECT_EQ(kRoleRawValues.size(), 55u);
  EXPECT_EQ(kSubroleRawValues.size(), 29u);
  EXPECT_EQ(kAttributeRawValues.size(), 158u);
  EXPECT_EQ(kActionRawValues.size(), 11u);

  EXPECT_EQ(rawValue(Attribute::url), "AXURL");
  EXPECT_EQ(rawValue(Attribute::rtfForRangeParameterized), "AXRTFForRangeParameterized");
  EXPECT_EQ(rawValue(Attribute::titleUIElement), "AXTitleUIElement");
  EXPECT_EQ(rawValue(Attribute::childrenInNavigationOrder), "AXChildrenInNavigationOrder");
  EXPECT_EQ(rawValue(Role::popUpButton), "AXPopUpButton");
  EXPECT_EQ(rawValue(Role::unknown), "AXUnknown");
  EXPECT_EQ(rawValue(Role::handle), "AXHandle");
  EXPECT_EQ(rawValue(Subrole::switchSubrole), "AXSwitch");
  EXPECT_EQ(rawValue(Subrole::descriptionList), "AXDescriptionList");
  EXPECT_EQ(rawValue(AXNotification::uiElementDestroyed), "AXUIElementDestroyed");
  EXPECT_EQ(rawValue(AXNotification::announcementRequested), "AXAnnouncementRequested");
  EXPECT_EQ(rawValue(Action::showDefaultUI), "AXShowDefaultUI");
  EXPECT_EQ(rawValue(Action::delete_), "AXDelete");
}

TEST(AccessibilityNames, ConversionBackMatchesExactly) {
  EXPECT_EQ(subroleFromRaw("AXSwitch"), Subrole::switchSubrole);
  EXPECT_EQ(subroleFromRaw("AXswitch"), std::nullopt);
  EXPECT_EQ(attributeFromRaw("AXURL"), Attribute::url);
  EXPECT_EQ(attributeFromRaw("AXUrl"), std::nullopt);
  EXPECT_EQ(roleFromRaw("AXSystemWide"), Role::systemWide);
  EXPECT_EQ(roleFromRaw(""), std::nullopt);
  EXPECT_EQ(axNotificationFromRaw("AXMenuOpened"), std::nullopt);
  EXPECT_EQ(actionFromRaw("AXPress"), Action::press);
  EXPECT_EQ(orientationFromRaw(2), Orientation::horizontal);
  EXPECT_EQ(orientationFromRaw(3), std::nullopt);
  EXPECT_EQ(orientationFromRaw(-1), std::nullopt);

  // Every raw value converts back to its own case.
  for (std::size_t i = 0; i < kAttributeRawValues.size(); ++i)
    EXPECT_EQ(attributeFromRaw(kAttributeRawValues[i]), static_cast<Attribute>(i)) << kAttributeRawValues[i];
  for (std::size_t i = 0; i < kRoleRawValues.size(); ++i)
    EXPECT_EQ(roleFromRaw(kRoleRawValues[i]), static_cast<Role>(i));
  for (std::size_t i = 0; i < kAXNotificationRawValues.size(); ++i)
    EXPECT_EQ(axNotificationFromRaw(kAXNotificationRawValues[i]), static_cast<AXNotification>(i));
  for (std::size_t i = 0; i < kSubroleRawValues.size(); ++i)
    EXPECT_EQ(subroleFromRaw(kSubroleRawValues[i]), static_cast<Subrole>(i));
}

}  // namespace
}  // namespace kestrix
