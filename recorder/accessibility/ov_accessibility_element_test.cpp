#include "recorder/accessibility/ov_accessibility_element.h"

#include <gtest/gtest.h>

#include "recorder/accessibility/fake_desktop.h"
#include "recorder/accessibility/url_finder.h"

namespace kestrix {
namespace {

class OVAccessibilityElementTest : public testing::Test {
 protected:
  OVAccessibilityElement element(const std::string& id) {
    return OVAccessibilityElement(desktop_.sharedBackend(), desktop_.backend().element(id));
  }

  FakeDesktop desktop_{
      platform::FakeAccessibilityBackend::fromFile(KESTRIX_ACCESSIBILITY_TESTDATA "/editor_desktop.json")};
};

TEST_F(OVAccessibilityElementTest, PathsFromTheFixture) {
  struct Case {
    const char* id;
    bool includeSiblings;
    uint64_t mouseType;
    bool suppress;
    const char* path;
  };
  const Case cases[] = {
      {"save", true, 1, false,
       "Application:Editor -> Window:Report -> Group:Toolbar{Save, Print} -> Button:Save"},
      {"save", false, 1, false, "Application:Editor -> Window:Report -> Group:Toolbar -> Button:Save"},
      // The form has no description or help, so its title names its step.
      {"name-field", false, 1, false, "Application:Editor -> Window:Report -> Group:Form -> TextField:Ada"},
      // A checkbox reports its new state when the left button goes up, and only then. Its unnamed parent
      // group adds no step.
      {"bold", false, 2, false,
       "Application:Editor -> Window:Report -> CheckBox:Bold-> State Changed to Enabled(On)"},
      {"italic", false, 2, false,
       "Application:Editor -> Window:Report -> CheckBox:Italic-> State Changed to Disabled(Off)"},
      {"bold", false, 4, false, "Application:Editor -> Window:Report -> CheckBox:Bold"},
      {"bold", false, 2, true, "Application:Editor -> Window:Report -> CheckBox:Bold"},
      // Help text names a step before the title does.
      {"help-button", false, 1, false, "Application:Editor -> Window:Report -> Button:Save the file"},
      {"close", false, 1, false, "Application:Editor -> Window:Report -> Button:Close"},
      // The element's own children are listed after its parent's step (the image and unnamed groups have no
      // name).
      {"report", false, 0, true, "Application:Editor{Toolbar, Form} -> Window:Report"},
      // A password field never shows its text, neither in its step nor as a sibling's name; title elements
      // that name each other give no name.
      {"password-field", true, 1, false,
       "Application:Editor -> Window:Report -> Group:Form{Name, Ada, Password} -> TextField"},
      {"blank-child", true, 1, false, "Application:Editor -> Window:Report ->"},
  };
  for (const auto& c : cases) {
    auto result = element(c.id).pathDescription(c.includeSiblings, c.mouseType, c.suppress);
    EXPECT_EQ(result.path, c.path) << c.id;
  }
}

TEST_F(OVAccessibilityElementTest, SiblingsOfAnUnnamedParentFollowTheStepAbove) {
  // The image's description is no name; the help button is named by its title here.
  auto result = element("bold").pathDescription(true, 1, false);
  EXPECT_EQ(result.path, "Application:Editor -> Window:Report{Bold, Italic, Save, Close} -> CheckBox:Bold");
}

TEST_F(OVAccessibilityElementTest, StepListRunsFromTheElementOutwards) {
  auto result = element("save").pathDescription(true, 1, false);
  std::vector<OVXPathItem> expected = {
      {"Button", ":Save"}, {"Group", ":Toolbar"}, {"Window", ":Report"}, {"Application", ":Editor"}};
  EXPECT_EQ(result.steps, expected);
  EXPECT_EQ(result.pageAddress, "");

  auto window = element("report").pathDescription(false, 0, true);
  EXPECT_EQ(window.steps.front(), (OVXPathItem{"Window", ":Report"}));

  auto blank = element("blank").pathDescription(false, 0, true);
  EXPECT_EQ(blank.steps[0], (OVXPathItem{"Group", ""}));
}

TEST_F(OVAccessibilityElementTest, ReadableNames) {
  struct Case {
    const char* id;
    const char* name;
  };
  const Case cases[] = {
      {"save", "Save"},
      {"help-button", "Save"},         // title before help
      {"name-field", "Ada"},           // its value comes before its label
      {"password-field", "Password"},  // the placeholder, never the secret
      {"logo", ""},                    // an image's description is no name
      {"close", "Close"},
      {"toolbar", "Toolbar"},
      {"cycle-a", ""},  // title elements naming each other end after a few steps
      {"blank-child", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(element(c.id).readableName(), c.name) << c.id;
  EXPECT_EQ(element("password-field").value(), "");
  EXPECT_EQ(element("name-field").value(), "Ada");
  EXPECT_TRUE(element("password-field").isSecureTextField());
}

TEST_F(OVAccessibilityElementTest, TitleElementNamesAFieldWithoutValue) {
  auto backend = platform::FakeAccessibilityBackend::fromJson(nlohmann::json::parse(R"({"applications": [
      {"pid": 1, "element": {"id": "app", "attributes": {"AXRole": "AXApplication"}, "children": [
        {"id": "label", "attributes": {"AXRole": "AXStaticText", "AXValue": "Name"}},
        {"id": "field", "attributes": {"AXRole": "AXTextField", "AXTitleUIElement": {"element": "label"}}}]}}]})"));
  OVAccessibilityElement field(backend, backend->element("field"));
  EXPECT_EQ(field.readableName(), "Name");
}

TEST_F(OVAccessibilityElementTest, WindowAndApplicationAncestors) {
  EXPECT_EQ(element("save").window()->title(), "Report");
  EXPECT_EQ(element("save").application()->title(), "Editor");
  EXPECT_EQ(element("report").window()->title(), "Report");
  EXPECT_FALSE(element("menu-item").window().has_value());
  EXPECT_EQ(element("save").controlType(), "Button");
}

// An element `depth` levels below its application, each level a named group.
std::shared_ptr<platform::FakeAccessibilityBackend> deepTree(int depth) {
  nlohmann::json node = {{"id", "leaf"}, {"attributes", {{"AXRole", "AXButton"}, {"AXTitle", "Leaf"}}}};
  for (int level = depth - 1; level >= 1; --level) {
    node = {{"id", "g" + std::to_string(level)},
            {"attributes", {{"AXRole", "AXGroup"}, {"AXTitle", "G" + std::to_string(level)}}},
            {"children", {node}}};
  }
  nlohmann::json fixture = {{"applications",
                             {{{"pid", 1},
                               {"element",
                                {{"id", "app"},
                                 {"attributes", {{"AXRole", "AXApplication"}, {"AXTitle", "Deep"}}},
                                 {"children", {node}}}}}}}};
  return platform::FakeAccessibilityBackend::fromJson(fixture);
}

TEST_F(OVAccessibilityElementTest, DeepElementsShowOnlyTheirNearest24Ancestors) {
  auto backend = deepTree(30);
  OVAccessibilityElement leaf(backend, backend->element("leaf"));
  auto result = leaf.pathDescription(false, 1, false);
  EXPECT_EQ(result.steps.size(), 25u);
  EXPECT_EQ(result.path.rfind("Group:G6 -> Group:G7 -> ", 0), 0u) << result.path;
  EXPECT_EQ(result.path.substr(result.path.size() - 24), "Group:G29 -> Button:Leaf");

  // No window among the element and its 24 ancestors: the 24th ancestor stands in.
  EXPECT_EQ(leaf.window()->title(), "G6");
  auto shallow = deepTree(5);
  EXPECT_FALSE(OVAccessibilityElement(shallow, shallow->element("leaf")).window().has_value());
}

TEST_F(OVAccessibilityElementTest, AWalkStopsWhenItsTimeIsUp) {
  // A clock that moves 100 ms at every look: the budget of 350 ms lasts for a few steps only.
  auto now = std::chrono::steady_clock::time_point{};
  PathBudget budget(std::chrono::milliseconds(350), [&now] {
    now += std::chrono::milliseconds(100);
    return now;
  });
  auto backend = deepTree(30);
  OVAccessibilityElement leaf(backend, backend->element("leaf"));
  auto result = leaf.pathDescription(false, 1, false, budget);
  EXPECT_LT(result.steps.size(), 5u);
  EXPECT_EQ(result.path.substr(result.path.size() - 11), "Button:Leaf");
}

TEST_F(OVAccessibilityElementTest, DescentPaths) {
  auto described = [&](const std::string& id) {
    return IteratedElementData{element(id).frame(), std::make_shared<OVAccessibilityElement>(element(id))};
  };
  auto deepestFirst = std::vector{described("save"), described("toolbar"), described("report")};
  EXPECT_EQ(OVAccessibilityElement::domPathDescription(deepestFirst, true).path,
            "Window:Report -> Group:Toolbar{Save, Print} -> Button:Save");
  EXPECT_EQ(OVAccessibilityElement::domPathDescription(deepestFirst, false).path,
            "Window:Report -> Button:Save");

  EXPECT_EQ(OVAccessibilityElement::domPathDescription({described("save")}, true).path, "Button:Save");
  EXPECT_EQ(OVAccessibilityElement::domPathDescription({described("blank")}, true).path, "");
  EXPECT_EQ(OVAccessibilityElement::domPathDescription({described("save"), described("toolbar")}, false).path,
            "Button:Save");

  auto inPage = OVAccessibilityElement::domPathDescription(
      {described("link"), described("web-area"), described("page-window")}, true);
  // The web area has no name: only its children's names show.
  EXPECT_EQ(inPage.path, "Window:Example Page{More} -> Link:More");
  EXPECT_EQ(inPage.pageAddress, "https://news.example.org/a");
}

TEST_F(OVAccessibilityElementTest, PageAddresses) {
  auto link = element("link").pathDescription(true, 1, false);
  EXPECT_EQ(link.pageAddress, "https://news.example.org/a");
  EXPECT_EQ(element("link").url(), "https://news.example.org/more");

  // A menu item lies outside the page: the browser's windows are probed for one.
  auto menu = element("menu-item").pathDescription(true, 1, false);
  EXPECT_EQ(menu.pageAddress, "https://news.example.org/a");
  EXPECT_EQ(URLFinder::pageURL(element("save")), "");
  EXPECT_EQ(URLFinder::absoluteURL(desktop_.sharedBackend(), desktop_.backend().element("save")), "");
}

TEST_F(OVAccessibilityElementTest, GeometryReadersAnswerOnlyTheKindAsked) {
  auto save = element("save");
  EXPECT_EQ(save.pointAttribute("AXPosition"), (platform::AXPoint{10, 30}));
  EXPECT_FALSE(save.pointAttribute("AXSize").has_value());
  EXPECT_EQ(save.sizeAttribute("AXSize"), (platform::AXSize{60, 20}));
  EXPECT_FALSE(save.sizeAttribute("AXTitle").has_value());
  EXPECT_FALSE(save.sizeAttribute("AXHelp").has_value());
  EXPECT_FALSE(save.listAttribute("AXPosition").has_value());
  EXPECT_EQ(save.listAttribute("AXChildren")->size(), 0u);
  EXPECT_EQ(element("toolbar").listAttribute("AXChildren")->size(), 2u);
  EXPECT_EQ(save.frame(), (ScreenRect{10, 30, 60, 20}));
  EXPECT_EQ(element("logo").frame(), ScreenRect{});
}

}  // namespace
}  // namespace kestrix
