#include "platform/accessibility/fake_accessibility_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FakeAccessibilityBackend, MalformedFixturesNameTheirFault) {
  struct Case {
    const char* fixture;
    const char* fault;
  };
  const Case cases[] = {
      {R"([])", "the fixture is not an object"},
      {R"({"applications": [{"pid": 1, "element": {"attributes": {"AXParent": {"element": "nowhere"}}}}]})",
       "no node has the id nowhere"},
      {R"({"applications": [{"pid": 1, "element": {"id": "a", "children": [{"id": "a"}]}}]})",
       "the id a is used twice"},
      {R"({"applications": [{"pid": 1, "element": {"attributes": {"AXValue": {"colour": 1}}}}]})",
       "unknown value kind colour"},
  };
  for (const auto& c : cases) {
    try {
      FakeAccessibilityBackend::fromJson(nlohmann::json::parse(c.fixture));
      ADD_FAILURE() << c.fixture;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.fault));
    }
  }
}

TEST(FakeAccessibilityBackend, QuitApplicationsAnswerInvalidElement) {
  auto backend = FakeAccessibilityBackend::fromJson(nlohmann::json::parse(R"({"applications": [
      {"pid": 5, "terminated": true, "element": {"id": "app", "attributes": {"AXRole": "AXApplication"},
        "children": [{"id": "w", "attributes": {"AXRole": "AXWindow", "AXPosition": {"point": [0, 0]},
                                                 "AXSize": {"size": [10, 10]}}}]}}]})"));
  AXValue value;
  EXPECT_EQ(backend->copyAttributeValue(backend->element("w"), "AXRole", value), AXError::invalidUIElement);
  AXElementRef found;
  EXPECT_EQ(backend->copyElementAtPosition(backend->systemWideElement(), 1, 1, found), AXError::noValue);
  std::shared_ptr<AXObserverHandle> observer;
  EXPECT_EQ(backend->createObserver(
                0, [](const AXElementRef&, const std::string&, const AXInfo&) {}, observer),
            AXError::illegalArgument);
}

}  // namespace
}  // namespace platform
