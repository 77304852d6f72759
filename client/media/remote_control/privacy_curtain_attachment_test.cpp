#include "client/media/remote_control/privacy_curtain_attachment.h"

#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/observe/published.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/service_base.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/events/streaming_model.h"
#include "client/media/input/hot_keys_controller.h"
#include "client/media/input/key_combo.h"
#include "client/media/media_service.h"
#include "platform/input/fake_key_grab.h"
#include "platform/input/fake_physical_input_grab.h"
#include "tests/support/test_main_loop.h"

namespace orvanta {
namespace {

constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kSuperL = 0xffeb;

struct PrivacyCurtainAttachmentWindowLog {
  uint32_t nextID = 100;
  std::map<uint32_t, std::string> state;
  // Whether the media bridge leaves a window out of the stream, asked as the window is shown.
  std::function<bool(uint32_t)> isExcluded;
  std::vector<uint32_t> shownWhileStreamed;
};

class PrivacyCurtainAttachmentFakeWindow final : public PrivacyCurtainWindow {
 public:
  explicit PrivacyCurtainAttachmentFakeWindow(PrivacyCurtainAttachmentWindowLog& log)
      : log_(log), id_(log.nextID++) {
    log_.state[id_] = "hidden";
  }
  void setFrame(const StreamingDisplay::Rect&) override {}
  void refit(const StreamingDisplay::Rect&) override {}
  void setMessage(const std::string&) override {}
  void show() override {
    log_.state[id_] = "shown";
    if (log_.isExcluded && !log_.isExcluded(id_))
      log_.shownWhileStreamed.push_back(id_);
  }
  void hide() override { log_.state[id_] = "hidden"; }
  void close() override { log_.state[id_] = "closed"; }
  uint32_t windowID() const override { return id_; }

 private:
  PrivacyCurtainAttachmentWindowLog& log_;
  uint32_t id_;
};

template <typename M>
class FakeLoop final : public ProvidesData<M> {
 public:
  M data() const override { return model_.get(); }
  Publisher<M> dataPublisher() const override { return model_.publisher(); }
  // Published from another thread, as a loop does.
  void publish(M model) {
    std::thread loop([&] { model_.set(model); });
    loop.join();
  }

 private:
  Published<M> model_;
};

// The media bridge's list of windows left out of the picture.
class ExcludingMedia final : public ServiceBase, public MediaService {
 public:
  void excludeWindow(uint32_t windowId) override {
    std::lock_guard guard(lock_);
    excluded_.push_back(windowId);
  }
  std::vector<uint32_t> excluded() const {
    std::lock_guard guard(lock_);
    return excluded_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<uint32_t> excluded_;
};

// The two loops' models, the event dispatch and the media bridge, as the registry offers them.
class FakeRegistry final : public ServiceBase,
                           public Services,
                           public ControllerService,
                           public DataModelService,
                           public EventDispatchService,
                           public std::enable_shared_from_this<FakeRegistry> {
 public:
  std::shared_ptr<FakeLoop<RemoteControlModel>> remote = std::make_shared<FakeLoop<RemoteControlModel>>();
  std::shared_ptr<FakeLoop<StreamingModel>> streaming = std::make_shared<FakeLoop<StreamingModel>>();
  std::shared_ptr<ExcludingMedia> media = std::make_shared<ExcludingMedia>();

  int dismissals() const {
    std::lock_guard guard(lock_);
    return dismissals_;
  }

  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return nullptr; }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }
  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(RemoteControlModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<RemoteControlModel>>(remote));
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    return std::nullopt;
  }
  void sendUserEvent(std::type_index, std::any event) override { record(std::move(event)); }
  void sendUserEventAsync(std::type_index, std::any event, Completion) override { record(std::move(event)); }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}

 protected:
  std::shared_ptr<void> slot(std::size_t index) const override {
    auto self = std::const_pointer_cast<FakeRegistry>(shared_from_this());
    if (index == serviceSlotIndex<ControllerService>())
      return std::static_pointer_cast<ControllerService>(self);
    if (index == serviceSlotIndex<DataModelService>())
      return std::static_pointer_cast<DataModelService>(self);
    if (index == serviceSlotIndex<MediaService>())
      return std::static_pointer_cast<MediaService>(media);
    return nullptr;
  }

 private:
  void record(std::any event) {
    auto item = std::any_cast<RemoteControlUserEvent>(std::move(event));
    if (std::holds_alternative<RemoteControlUserEvent::StopPrivacyCurtain>(item.value)) {
      std::lock_guard guard(lock_);
      ++dismissals_;
    }
  }
  mutable std::mutex lock_;
  int dismissals_ = 0;
};

StreamingDisplay privacyCurtainAttachmentDisplay(uint32_t id, std::string physicalID, double x) {
  StreamingDisplay item;
  item.id = id;
  item.physicalID = std::move(physicalID);
  item.frame = {x, 0, 1920, 1080};
  item.resolution = {1920, 1080};
  return item;
}

StreamingModel withDisplays(std::vector<StreamingDisplay> displays) {
  StreamingModel model;
  model.displays = std::move(displays);
  return model;
}

RemoteControlModel curtain(bool on) {
  RemoteControlModel model;
  model.state = RemoteControlModel::RemoteControlState::started;
  model.privacyCurtainOn = on;
  model.requestor = "Dana";
  return model;
}

struct PrivacyCurtainAttachmentFixture {
  test::TestMainLoop main;
  PrivacyCurtainAttachmentWindowLog windows;
  std::vector<std::string> transcript;
  std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
  std::shared_ptr<platform::FakePhysicalInputGrab> grab = std::make_shared<platform::FakePhysicalInputGrab>();
  std::shared_ptr<platform::FakeKeyGrabs> keys = std::make_shared<platform::FakeKeyGrabs>();
  std::shared_ptr<HotKeysController> hotKeys =
      std::make_shared<HotKeysController>(keys->factory(), [](std::function<void()> task) { task(); });
  std::shared_ptr<PrivacyCurtainAttachment> attachment;

  PrivacyCurtainAttachmentFixture() {
    windows.isExcluded = [media = registry->media](uint32_t id) {
      const auto excluded = media->excluded();
      return std::find(excluded.begin(), excluded.end(), id) != excluded.end();
    };
    registry->streaming->publish(withDisplays(
        {privacyCurtainAttachmentDisplay(1, "a", 0), privacyCurtainAttachmentDisplay(2, "b", 1920)}));
    attachment = PrivacyCurtainAttachment::attach(
        registry,
        PrivacyCurtainAttachment::Options{
            .links = {.createWindow =
                          [this](const StreamingDisplay&) {
                            return std::make_unique<PrivacyCurtainAttachmentFakeWindow>(windows);
                          },
                      .logTranscript = [this](const std::string& line) { transcript.push_back(line); },
                      .dismiss = {},
                      .localized = {}},
            .grab = grab,
            .mainExecutor = main.executor(),
            .hotKeys = hotKeys,
            .excludeFromCaptures = false,
        });
  }
  int shown() const {
    int count = 0;
    for (const auto& [id, state] : windows.state)
      count += state == "shown";
    return count;
  }
  int open() const {
    int count = 0;
    for (const auto& [id, state] : windows.state)
      count += state != "closed";
    return count;
  }
  void key(platform::InputEvent::Kind kind, uint32_t keysym) {
    platform::InputEvent event;
    event.kind = kind;
    event.keysym = keysym;
    grab->pressKey(event);
  }
  std::optional<platform::KeyCombination> superEscape() const {
    return KeyCombo{53, KeyCombo::commandKey}.platformCombination();
  }
};

TEST(PrivacyCurtainAttachmentTest, FollowsTheRemoteControlAndStreamingModels) {
  PrivacyCurtainAttachmentFixture fixture;
  EXPECT_EQ(fixture.open(), 2);  // windows exist from the start, hidden
  EXPECT_EQ(fixture.shown(), 0);

  fixture.registry->remote->publish(curtain(true));
  ASSERT_TRUE(fixture.main.runUntil([&] { return fixture.shown() == 2; }));
  EXPECT_TRUE(fixture.grab->grabbed());
  EXPECT_EQ(fixture.attachment->manager()->curtainMessage().find("Dana"), 0u);

  // A third monitor joins while the curtain is on: it is covered too.
  fixture.registry->streaming->publish(
      withDisplays({privacyCurtainAttachmentDisplay(1, "a", 0), privacyCurtainAttachmentDisplay(2, "b", 1920),
                    privacyCurtainAttachmentDisplay(3, "c", 3840)}));
  ASSERT_TRUE(fixture.main.runUntil([&] { return fixture.shown() == 3; }));
  // Every curtain is left out of the stream, also one made while the stream runs, each only once and before
  // it is ever shown.
  EXPECT_EQ(fixture.registry->media->excluded(), (std::vector<uint32_t>{100, 101, 102}));
  EXPECT_TRUE(fixture.windows.shownWhileStreamed.empty());

  fixture.registry->remote->publish(curtain(false));
  ASSERT_TRUE(fixture.main.runUntil([&] { return fixture.shown() == 0; }));
  EXPECT_FALSE(fixture.grab->grabbed());
  EXPECT_EQ(fixture.transcript,
            (std::vector<std::string>{"Privacy curtain enabled", "Privacy curtain disabled"}));
}

TEST(PrivacyCurtainAttachmentTest, SuperEscapeAsksTheLoopToEndTheCurtain) {
  PrivacyCurtainAttachmentFixture fixture;
  const auto combination = fixture.superEscape();
  ASSERT_TRUE(combination.has_value());
  EXPECT_EQ(fixture.keys->heldCount(*combination), 1u);

  // Off: the hot key.
  fixture.keys->fire(*combination, true);
  EXPECT_EQ(fixture.registry->dismissals(), 1);

  // On: the curtain's grab takes the keys.
  fixture.registry->remote->publish(curtain(true));
  ASSERT_TRUE(fixture.main.runUntil([&] { return fixture.grab->grabbed(); }));
  fixture.key(platform::InputEvent::Kind::keyPress, kSuperL);
  fixture.key(platform::InputEvent::Kind::keyPress, kEscape);
  EXPECT_EQ(fixture.registry->dismissals(), 2);
}

TEST(PrivacyCurtainAttachmentTest, NothingFollowsOnceTheAttachmentIsGone) {
  PrivacyCurtainAttachmentFixture fixture;
  const auto combination = fixture.superEscape();
  std::weak_ptr<PrivacyCurtainViewManager> manager = fixture.attachment->manager();
  fixture.attachment.reset();
  EXPECT_TRUE(manager.expired());
  EXPECT_EQ(fixture.keys->heldCount(*combination), 0u);
  fixture.registry->remote->publish(curtain(true));
  fixture.main.runUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(fixture.shown(), 0);
}

}  // namespace
}  // namespace orvanta
