#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "base/manual_main_queue.h"
#include "client/collaboration/laser_pointer_controller.h"
#include "client/collaboration/whiteboard_controller.h"
#include "client/framework/models/brieflog_event.h"
#include "client/framework/observe/published.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const LaserPointerModel& model, std::ostream* out) {
  *out << model.stateDescription() << " screen "
       << (model.screenId ? std::to_string(*model.screenId) : "none");
}
void PrintTo(const LaserPointerEffect& effect, std::ostream* out) {
  static const char* names[] = {"reportAnnotationEnabled", "start", "stop", "invalidate"};
  *out << names[effect.value.index()];
}

namespace {

using namespace std::chrono_literals;
using StreamingKind = StreamingModel::StreamingState::Kind;
using Clock = LaserPointerModel::Clock;

template <typename M>
class AnnotationControllersSource final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

class AnnotationControllersModels final : public ServiceBase, public DataModelService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(LaserPointerModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<LaserPointerModel>>(laser));
    return std::nullopt;
  }
  void stream(StreamingKind kind, uint32_t display) {
    StreamingModel model;
    model.state.kind = kind;
    model.currentDisplayID = display;
    model.displays = {StreamingDisplay{.id = 1, .resolution = {1920, 1080}, .frame = {0, 0, 1920, 1080}},
                      StreamingDisplay{.id = 2, .resolution = {1280, 1024}, .frame = {1920, 0, 1280, 1024}}};
    streaming->model.set(model);
  }
  std::shared_ptr<AnnotationControllersSource<StreamingModel>> streaming =
      std::make_shared<AnnotationControllersSource<StreamingModel>>();
  std::shared_ptr<AnnotationControllersSource<LaserPointerModel>> laser =
      std::make_shared<AnnotationControllersSource<LaserPointerModel>>();
};

class RecordingOverlay final : public WhiteboardOverlayManaging {
 public:
  void showOverlay(const std::optional<StreamingDisplay>& display) override {
    calls.push_back(display ? "show " + std::to_string(display->id) : "show none");
  }
  void drawShape(const WhiteboardShapeMessage& shape) override { calls.push_back("draw " + shape.id); }
  void removeShape(const std::string& id) override { calls.push_back("remove " + id); }
  void clearShapes() override { calls.push_back("clear"); }
  void hideOverlay() override { calls.push_back("hide"); }
  void closeOverlay() override { calls.push_back("close"); }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

class WhiteboardControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller->start();
    mainQueue.runPending();
    mainQueue.post([this] { controller->setOverlayManager(overlay); });
    mainQueue.runPending();
    overlay->take();
  }
  void TearDown() override { controller->stop(); }

  WhiteboardShapeMessage shape(std::string id) {
    WhiteboardShapeMessage message;
    message.id = std::move(id);
    message.path = "M 0 0 L 1 1";
    return message;
  }

  ManualMainQueue mainQueue;
  std::shared_ptr<AnnotationControllersModels> models = std::make_shared<AnnotationControllersModels>();
  std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
  std::shared_ptr<WhiteboardController> controller = makeController<WhiteboardController>(
      WhiteboardController::Options{.dataModel = models, .mainQueue = &mainQueue});
};

TEST_F(WhiteboardControllerTest, TheOverlayFollowsTheSharedDisplayAndHidesWhileTheStreamIsNotActive) {
  models->stream(StreamingKind::active, 2);
  controller->didReceiveShapes(shape("s1"));
  models->stream(StreamingKind::paused, 2);
  models->stream(StreamingKind::active, 1);
  EXPECT_TRUE(overlay->calls.empty());  // all of it on the main queue
  mainQueue.runPending();
  EXPECT_EQ(overlay->take(), (std::vector<std::string>{"show 2", "show 2", "draw s1", "hide", "show 1"}));
  EXPECT_EQ(controller->currentDisplay()->id, 1u);

  models->stream(StreamingKind::active, 7);  // a display nobody knows
  mainQueue.runPending();
  EXPECT_EQ(overlay->take(), std::vector<std::string>{"show none"});
}

TEST_F(WhiteboardControllerTest, AnnotationEndingWipesTheDrawingAndRemovalsAndStopReachTheOverlay) {
  LaserPointerModel on;
  on.started = true;
  models->laser->model.set(on);
  controller->didRemoveShape("s9");
  models->laser->model.set(LaserPointerModel{});
  controller->stop();
  mainQueue.runPending();
  EXPECT_EQ(overlay->take(), (std::vector<std::string>{"remove s9", "clear", "close"}));
  models->stream(StreamingKind::active, 1);  // no longer followed
  mainQueue.runPending();
  EXPECT_TRUE(overlay->take().empty());
}

TEST(WhiteboardControllerStartTest, AShapeBeforeAnyStreamingValueReadsTheCurrentModelItself) {
  ManualMainQueue mainQueue;
  auto models = std::make_shared<AnnotationControllersModels>();
  auto overlay = std::make_shared<RecordingOverlay>();
  // A model that only answers its current value: no publisher ran followSharedDisplay.
  auto controller = makeController<WhiteboardController>(
      WhiteboardController::Options{.dataModel = models, .mainQueue = &mainQueue});
  controller->setOverlayManager(overlay);
  models->stream(StreamingKind::active, 2);
  WhiteboardShapeMessage message;
  message.id = "s1";
  controller->didReceiveShapes(message);
  mainQueue.runPending();
  EXPECT_EQ(overlay->take(), (std::vector<std::string>{"show 2", "draw s1"}));
  controller->stop();
}

TEST(LaserPointerReducerTest, StartsStopsAndDisplayChangesAsTheTableSays) {
  using Case = test::ReducerCase<LaserPointerModel, LaserPointerControllerBase::Event, LaserPointerEffect>;
  using E = LaserPointerEffect;
  using F = LaserPointerEffectsFeedbackEvent;
  using X = LaserPointerExternalEvent;
  const Clock::time_point t1{std::chrono::seconds(100)};
  const Clock::time_point t2{std::chrono::seconds(200)};
  LaserPointerModel off;
  LaserPointerModel on;
  on.started = true;
  on.startDate = t1;
  on.screenId = 2;
  LaserPointerModel stopped;
  stopped.startDate = t2;
  LaserPointerModel moved = on;
  moved.screenId = 5;
  LaserPointerModel restarted = on;
  restarted.startDate = t2;
  restarted.screenId = 3;
  test::expectReducerTable(
      &reduceLaserPointer,
      std::vector<Case>{
          {"start", off, X{X::Start{}}, off, {E{E::Start{}}, E{E::ReportAnnotationEnabled{}}}},
          {"start while on reports again",
           on,
           X{X::Start{}},
           on,
           {E{E::Start{}}, E{E::ReportAnnotationEnabled{}}}},
          {"stop", on, X{X::Stop{}}, on, {E{E::Stop{}}}},
          {"network change ignored", on, X{X::NetworkChanged{true}}, on, {}},
          {"did start", off, F{F::DidStart{t1, 2}}, on, {}},
          {"did start again refreshes", on, F{F::DidStart{t2, 3}}, restarted, {}},
          {"did stop without a start", off, F{F::DidStop{t2}}, stopped, {}},
          {"did stop", on, F{F::DidStop{t2}}, stopped, {}},
          {"display change", on, F{F::DidChangeScreen{5}}, moved, {E{E::Invalidate{}}}},
      });
}

class RecordingPointer final : public ServiceBase, public LaserPointerService {
 public:
  void movePointer(double x, double y) override {
    add("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
  void pulsePointer(double x, double y) override {
    add("pulse " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
  void hidePointer() override { add("hide"); }
  void closePointer() override { add("close"); }
  void add(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return calls;
  }
  std::mutex mutex;
  std::vector<std::string> calls;
};

TEST(LaserPointerControllerTest, TheLoopRunsItsRowsAgainstTheServiceAndConvertsPositions) {
  auto models = std::make_shared<AnnotationControllersModels>();
  auto pointer = std::make_shared<RecordingPointer>();
  std::atomic<int> reports{0};
  models->stream(StreamingKind::active, 1);
  auto loop = makeController<LaserPointerController>(LaserPointerController::Options{
      .dataModel = models, .laserPointer = pointer, .reportAnnotationEnabled = [&] { ++reports; }});
  loop->start();

  // Stop without a start: the window closes, nothing else.
  loop->dispatchEventSync(LaserPointerExternalEvent{LaserPointerExternalEvent::Stop{}});
  ASSERT_TRUE(test::eventually([&] { return loop->model().startDate.has_value(); }));
  EXPECT_FALSE(loop->model().started);
  EXPECT_EQ(pointer->get(), std::vector<std::string>{"hide"});

  loop->dispatchEventSync(LaserPointerExternalEvent{LaserPointerExternalEvent::Start{}});
  loop->dispatchEventSync(LaserPointerExternalEvent{LaserPointerExternalEvent::Start{}});
  ASSERT_TRUE(test::eventually([&] { return reports == 2 && loop->model().screenId == 1u; }));

  // The technician's (100, 50) on a display 1080 high.
  loop->movePointer(100, 50);
  loop->pulsePointer(0, 0);

  // The user shares the other display: the pointer window closes and the model follows.
  models->stream(StreamingKind::active, 2);
  ASSERT_TRUE(test::eventually([&] { return loop->model().screenId == 2u; }));
  ASSERT_TRUE(test::eventually([&] { return pointer->get().size() == 4; }));
  EXPECT_EQ(pointer->get(), (std::vector<std::string>{"hide", "move 100,1030", "pulse 0,1080", "close"}));

  loop->dispatchEventSync(LaserPointerExternalEvent{LaserPointerExternalEvent::Stop{}});
  ASSERT_TRUE(test::eventually([&] { return !loop->model().screenId; }));
  // While off, display changes leave the model alone.
  const auto before = loop->model();
  models->stream(StreamingKind::active, 1);
  ASSERT_TRUE(loop->dispatchQueue().sync([] {}));
  EXPECT_EQ(loop->model(), before);
  loop->stop();
}

TEST(LaserPointerControllerTest, StartingWritesTheAnnotationEnabledLineToTheBriefLog) {
  test::LogCapture capture;
  auto models = std::make_shared<AnnotationControllersModels>();
  models->stream(StreamingKind::active, 1);
  auto loop = makeController<LaserPointerController>(LaserPointerController::Options{
      .dataModel = models, .laserPointer = std::make_shared<RecordingPointer>()});
  loop->start();
  loop->dispatchEventSync(LaserPointerExternalEvent{LaserPointerExternalEvent::Start{}});
  const auto line = BrieflogEvent(BrieflogEvent::Kind::annotationEnabled).localizedMessage();
  EXPECT_TRUE(capture.waitFor(LaserPointerController::kBriefLogComponent, line));
  for (const auto& entry : capture.entries())
    if (entry.message == line)
      EXPECT_EQ(entry.verbosity, LoggerVerbosity::status);
  loop->stop();
}

}  // namespace
}  // namespace orvanta
