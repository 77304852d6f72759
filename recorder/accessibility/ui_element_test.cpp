#include "recorder/accessibility/ui_element.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recorder/accessibility/application.h"
#include "recorder/accessibility/fake_desktop.h"
#include "recorder/accessibility/system_wide_element.h"

namespace kestrix {
namespace {

using platform::AXError;
using platform::AXValue;

class UIElementTest : public testing::Test {
 protected:
  FakeDesktop desktop_{
      platform::FakeAccessibilityBackend::fromFile(KESTRIX_ACCESSIBILITY_TESTDATA "/editor_desktop.json")};
};

TEST_F(UIElementTest, ReadsAnswerValueNoneOrFailure) {
  auto save = desktop_.element("save");
  EXPECT_EQ(*save->attribute<std::string>(Attribute::title), "Save");

  auto noValue = save->attribute<std::string>(Attribute::value);
  EXPECT_FALSE(noValue.failed());
  EXPECT_FALSE(noValue.hasValue());
  auto unsupported = save->attribute<std::string>(Attribute::help);
  EXPECT_FALSE(unsupported.failed());
  EXPECT_FALSE(unsupported.hasValue());

  auto wrongType = save->attribute<std::string>(Attribute::position);
  EXPECT_EQ(wrongType.error(), AXError::illegalArgument);
  EXPECT_EQ(*save->attribute<platform::AXPoint>(Attribute::position), (platform::AXPoint{10, 30}));
  EXPECT_EQ(*desktop_.element("bold")->attribute<double>(Attribute::value), 1.0);

  auto parent = save->attribute<std::shared_ptr<UIElement>>(Attribute::parent);
  ASSERT_TRUE(parent.hasValue());
  EXPECT_TRUE(**parent == *desktop_.element("toolbar"));

  EXPECT_EQ(desktop_.element("slow-window")->attribute<std::string>(Attribute::title).valueOr("?"), "Busy");
}

TEST_F(UIElementTest, SupportAndCountsTellNoValueFromUnsupported) {
  auto save = desktop_.element("save");
  EXPECT_TRUE(*save->attributeIsSupported(Attribute::value));  // exists, holds nothing
  EXPECT_FALSE(*save->attributeIsSupported(Attribute::help));

  EXPECT_EQ(save->valueCountForAttribute(Attribute::value).error(), AXError::noValue);
  EXPECT_FALSE(save->valueCountForAttribute(Attribute::help).hasValue());
  EXPECT_FALSE(save->valueCountForAttribute(Attribute::help).failed());
  EXPECT_EQ(*desktop_.element("toolbar")->valueCountForAttribute(Attribute::children), 2);

  EXPECT_FALSE(*save->attributeIsSettable(Attribute::focused));  // not given, so unsupported
  EXPECT_EQ(save->setAttribute(Attribute::title, AXValue("Keep")), AXError::illegalArgument);

  auto children =
      desktop_.element("toolbar")->valuesForAttribute<std::shared_ptr<UIElement>>(Attribute::children, 1, 5);
  ASSERT_EQ(children->size(), 1u);
  EXPECT_TRUE(*(*children)[0] == *desktop_.element("print"));
}

TEST_F(UIElementTest, MultipleAttributesLeaveOutNamesWithoutValue) {
  auto values =
      desktop_.element("save")->getMultipleAttributes({Attribute::title, Attribute::value, Attribute::help});
  ASSERT_FALSE(values.failed());
  ASSERT_EQ(values->size(), 1u);
  EXPECT_EQ(*values->at(Attribute::title).get<std::string>(), "Save");
}

TEST_F(UIElementTest, NamesOutsideTheTablesAreSkipped) {
  auto save = desktop_.element("save");
  testing::internal::CaptureStdout();
  auto attributes = save->attributes();
  auto printed = testing::internal::GetCapturedStdout();
  EXPECT_THAT(printed, testing::HasSubstr("Unrecognized attribute: AXFrobnicate"));
  EXPECT_THAT(*attributes, testing::Contains(Attribute::title));
  EXPECT_EQ(*save->actions(), std::vector<Action>{Action::press});
  EXPECT_EQ(*save->actionDescription(Action::press), "press");
  EXPECT_FALSE(save->actionDescription(Action::cancel).hasValue());
  EXPECT_EQ(save->performAction(Action::press), AXError::success);
  EXPECT_EQ(save->performAction(Action::cancel), AXError::actionUnsupported);
  EXPECT_EQ(desktop_.backend().performedActions(), std::vector<std::string>{"save AXPress"});
}

TEST_F(UIElementTest, MessagingTimeoutIsStoredNonNegativeAndApplied) {
  auto save = desktop_.element("save");
  save->setMessagingTimeout(-1);
  EXPECT_EQ(save->messagingTimeout(), 0);
  EXPECT_EQ(desktop_.backend().appliedMessagingTimeout(save->element()), 0);
  save->setMessagingTimeout(0.25f);
  EXPECT_EQ(desktop_.backend().appliedMessagingTimeout(save->element()), 0.25f);

  UIElement::setGlobalMessagingTimeout(0.1f);
  EXPECT_EQ(UIElement::globalMessagingTimeout(), 0.1f);
  // A slow application now fails the read instead of holding the caller.
  EXPECT_EQ(desktop_.element("slow-window")->attribute<std::string>(Attribute::title).error(),
            AXError::cannotComplete);
}

TEST_F(UIElementTest, HitTestFindsTheDeepestElementWithinATimeOut) {
  auto systemWide = sharedSystemWideElement();
  ASSERT_TRUE(systemWide);
  auto hit = systemWide->elementAtPosition(15, 35);
  ASSERT_TRUE(hit.hasValue());
  EXPECT_TRUE(**hit == *desktop_.element("save"));
  EXPECT_EQ(systemWide->messagingTimeout(), 0.1f);

  auto nothing = systemWide->elementAtPosition(5000, 5000);
  EXPECT_FALSE(nothing.failed());
  EXPECT_FALSE(nothing.hasValue());
  EXPECT_EQ(systemWide->messagingTimeout(), 0.1f);

  EXPECT_EQ(systemWide->elementAtPosition(10, 750).error(), AXError::cannotComplete);
}

TEST_F(UIElementTest, ApplicationsFromTheRunningList) {
  std::vector<std::string> identifiers;
  for (const auto& application : Application::all())
    identifiers.push_back(application->description());
  // The background-only daemon and the quit application are left out; the accessory one stays.
  EXPECT_THAT(identifiers, testing::ElementsAre("<AXApplication \"org.example.Editor\" (pid=100)>",
                                                "<AXApplication \"org.example.Browser\" (pid=200)>",
                                                "<AXApplication \"org.example.Dock\" (pid=400)>",
                                                "<AXApplication \"\" (pid=600)>",
                                                "<AXApplication \"org.example.Slow\" (pid=700)>"));
  EXPECT_EQ(Application::forProcessID(500), nullptr);
  EXPECT_EQ(Application::forProcessID(999), nullptr);
  EXPECT_EQ(Application::allForBundleID("org.example.Browser").size(), 1u);
  EXPECT_TRUE(Application::allForBundleID("org.example.Daemon").empty());

  auto editor = Application::forProcessID(100);
  auto windows = editor->windows();
  ASSERT_EQ(windows->size(), 2u);
  EXPECT_EQ((*windows)[0]->description(), "<AXWindow \"Report\" (pid=100)>");
  EXPECT_EQ(*(*windows)[1]->role(), Role::window);
}

TEST_F(UIElementTest, TextFormsOfOtherElements) {
  EXPECT_EQ(desktop_.element("save")->description(), "<AXButton \"<save>\" (pid=100)>");
  EXPECT_EQ(desktop_.element("blank-child")->description(), "<UIElementNoRole \"<blank-child>\" (pid=100)>");
  auto gone =
      std::make_shared<UIElement>(desktop_.sharedBackend(), desktop_.backend().applicationElement(4242));
  EXPECT_EQ(gone->description(),
            "<InvalidUIElement \"<application pid 4242>\" (pid=?"
            "?)>");
  EXPECT_EQ(gone->inspect(), "InvalidUIElement");
  EXPECT_THAT(desktop_.element("print")->inspect(), testing::HasSubstr("AXTitle: \"Print\""));
}

TEST_F(UIElementTest, TrustIsAskedOfTheBackend) {
  EXPECT_TRUE(UIElement::isProcessTrusted(false));
  desktop_.backend().setTrusted(false);
  EXPECT_FALSE(UIElement::isProcessTrusted(true));
  EXPECT_EQ(desktop_.backend().trustPrompts(), 1);
}

}  // namespace
}  // namespace kestrix
