#include "client/ui/shell/application_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

struct Recorder {
  std::vector<std::string> calls;
  bool windowExists = true;
  bool manual = true;

  ShapeSetUp steps(bool usedInTarsel) {
    ShapeSetUp setUp;
    setUp.setUpPrivacyCurtain = [this] { calls.push_back("curtain"); };
    setUp.startScreenBorder = [this] { calls.push_back("border"); };
    setUp.setUpWhiteboardOverlay = [this] { calls.push_back("whiteboard"); };
    setUp.mainWindowExists = [this] { return windowExists; };
    setUp.sizeMainWindow = [this](double width, double height) {
      calls.push_back("size " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
    };
    setUp.usesManualMainWindow = [this] { return manual; };
    setUp.startManualMainWindow = [this] { calls.push_back("manual"); };
    setUp.usedInTarsel = usedInTarsel;
    return setUp;
  }
};

TEST(ApplicationShapeTest, EachShapeRunsItsStepsInOrder) {
  struct Case {
    const char* name;
    AppShape shape;
    bool usedInTarsel;
    bool windowExists;
    bool manual;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"windowed", AppShape::windowed, false, true, true, {"curtain", "whiteboard", "size 400x300"}},
      {"windowed before its window", AppShape::windowed, false, false, true, {"curtain", "whiteboard"}},
      {"headless, manual window",
       AppShape::headless,
       false,
       false,
       true,
       {"curtain", "border", "whiteboard", "manual"}},
      {"headless inside the agent",
       AppShape::headless,
       true,
       false,
       true,
       {"curtain", "border", "whiteboard"}},
      {"headless without manual window",
       AppShape::headless,
       false,
       false,
       false,
       {"curtain", "border", "whiteboard"}},
      {"headless with a window",
       AppShape::headless,
       false,
       true,
       true,
       {"curtain", "border", "whiteboard", "size 400x300", "manual"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    recorder.windowExists = c.windowExists;
    recorder.manual = c.manual;
    ApplicationShape::create(c.shape, recorder.steps(c.usedInTarsel));
    EXPECT_EQ(recorder.calls, c.expected);
  }
}

TEST(ApplicationShapeTest, EmptySeamsAreSkipped) {
  ApplicationShape::create(AppShape::headless, ShapeSetUp{});
  Recorder recorder;
  auto steps = recorder.steps(false);
  steps.sizeMainWindow = nullptr;
  steps.setUpPrivacyCurtain = nullptr;
  ApplicationShape::create(AppShape::windowed, steps);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"whiteboard"}));
}

}  // namespace
}  // namespace orvanta
