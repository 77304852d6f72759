#include "client/media/remote_control/privacy_curtain_view_manager.h"

#include <map>

#include <gtest/gtest.h>

#include "client/framework/screens/ov_screen_platform.h"
#include "platform/input/fake_physical_input_grab.h"

namespace orvanta {
namespace {

// What happened to the windows, shared by all fake windows of one test.
struct WindowLog {
  uint32_t nextID = 100;
  std::map<uint32_t, std::string> state;  // "shown", "hidden", "closed"
  std::map<uint32_t, StreamingDisplay::Rect> frames;
  std::map<uint32_t, int> refits;
  std::map<uint32_t, std::string> messages;
  std::map<uint32_t, int> hides;
};

class FakeWindow final : public PrivacyCurtainWindow {
 public:
  FakeWindow(WindowLog& log) : log_(log), id_(log.nextID++) { log_.state[id_] = "hidden"; }
  void setFrame(const StreamingDisplay::Rect& frame) override { log_.frames[id_] = frame; }
  void refit(const StreamingDisplay::Rect& frame) override {
    log_.frames[id_] = frame;
    ++log_.refits[id_];
  }
  void setMessage(const std::string& message) override { log_.messages[id_] = message; }
  void show() override { log_.state[id_] = "shown"; }
  void hide() override {
    log_.state[id_] = "hidden";
    ++log_.hides[id_];
  }
  void close() override { log_.state[id_] = "closed"; }
  uint32_t windowID() const override { return id_; }

 private:
  WindowLog& log_;
  uint32_t id_;
};

StreamingDisplay display(uint32_t id,
                         std::optional<std::string> physicalID,
                         double x = 0,
                         double width = 1920) {
  StreamingDisplay item;
  item.id = id;
  item.physicalID = std::move(physicalID);
  item.frame = {x, 0, width, 1080};
  item.resolution = {width, 1080};
  return item;
}

struct Fixture {
  WindowLog windows;
  std::vector<std::string> transcript;
  int dismissals = 0;
  std::shared_ptr<platform::FakePhysicalInputGrab> grab = std::make_shared<platform::FakePhysicalInputGrab>();
  std::unique_ptr<PrivacyCurtainViewManager> manager;

  Fixture() {
    manager = std::make_unique<PrivacyCurtainViewManager>(
        PrivacyCurtainViewManager::Links{
            .createWindow = [this](const StreamingDisplay&) { return std::make_unique<FakeWindow>(windows); },
            .logTranscript = [this](const std::string& line) { transcript.push_back(line); },
            .dismiss = [this] { ++dismissals; },
            .localized = {},
        },
        grab);
  }
  void key(platform::InputEvent::Kind kind, uint32_t keysym) {
    platform::InputEvent event;
    event.kind = kind;
    event.keysym = keysym;
    grab->pressKey(event);
  }
};

TEST(PrivacyCurtainViewManagerTest, OneCurtainPerMonitorReusedReplacedAndClosed) {
  Fixture fixture;
  fixture.manager->updatePrivacyCurtains(
      {display(1, "10-20-30"), display(2, "10-20-31", 1920), display(3, std::nullopt, 3840)});
  EXPECT_EQ(fixture.windows.state,
            (std::map<uint32_t, std::string>{{100, "hidden"}, {101, "hidden"}}));  // none without an id
  EXPECT_EQ(fixture.windows.frames[101].x, 1920);
  // Left out of captures from the moment they exist, before any show.
  EXPECT_EQ(fixture.manager->windowIDs(), (std::vector<uint32_t>{100, 101}));

  fixture.manager->showPrivacyCurtain("Dana");
  EXPECT_EQ(fixture.manager->windowIDs(), (std::vector<uint32_t>{100, 101}));

  // The first monitor changes mode, the second moves to another output, a third arrives.
  fixture.manager->updatePrivacyCurtains(
      {display(1, "10-20-30", 0, 2560), display(5, "10-20-31", 2560), display(4, "10-20-32", 5000)});
  EXPECT_EQ(fixture.windows.refits[100], 1);
  EXPECT_EQ(fixture.windows.frames[100].width, 2560);
  EXPECT_EQ(fixture.windows.state[101], "closed");
  EXPECT_EQ(fixture.windows.state[100], "shown");  // shown again at the end, the curtain being on
  EXPECT_EQ(fixture.windows.state[102], "shown");
  EXPECT_EQ(fixture.windows.state[103], "shown");
  EXPECT_EQ(fixture.manager->windowIDs(), (std::vector<uint32_t>{100, 102, 103}));
  EXPECT_EQ(fixture.windows.messages[103].rfind("Dana ", 0), 0U);

  fixture.manager->updatePrivacyCurtains({display(1, "10-20-30", 0, 2560)});
  EXPECT_EQ(fixture.windows.state[102], "closed");
  EXPECT_EQ(fixture.windows.state[103], "closed");
  EXPECT_EQ(fixture.manager->windowIDs(), (std::vector<uint32_t>{100}));
}

// Every change of the streaming model reconciles the curtains: one that is on never goes down meanwhile, or
// the screen beneath it would show until it is drawn again.
TEST(PrivacyCurtainViewManagerTest, ACurtainThatIsOnStaysUpWhileTheDisplaysAreReconciled) {
  Fixture fixture;
  fixture.manager->updatePrivacyCurtains({display(1, "10-20-30"), display(2, "10-20-31", 1920)});
  fixture.manager->showPrivacyCurtain("Dana");
  const auto hides = fixture.windows.hides;
  fixture.manager->updatePrivacyCurtains({display(1, "10-20-30"), display(2, "10-20-31", 1920)});
  fixture.manager->updatePrivacyCurtains({display(1, "10-20-30"), display(2, "10-20-31", 1920, 2560)});
  EXPECT_EQ(fixture.windows.hides, hides);
  EXPECT_EQ(fixture.windows.state, (std::map<uint32_t, std::string>{{100, "shown"}, {101, "shown"}}));
  EXPECT_EQ(fixture.windows.refits[101], 2);

  fixture.manager->hidePrivacyCurtain();
  EXPECT_EQ(fixture.windows.state, (std::map<uint32_t, std::string>{{100, "hidden"}, {101, "hidden"}}));
}

TEST(PrivacyCurtainViewManagerTest, TwoIdenticalMonitorsKeepOneCurtainEach) {
  Fixture fixture;
  fixture.manager->updatePrivacyCurtains({display(1, "1-2-0"), display(2, "1-2-0", 1920)});
  fixture.manager->updatePrivacyCurtains({display(1, "1-2-0"), display(2, "1-2-0", 1920)});
  EXPECT_EQ(fixture.windows.state, (std::map<uint32_t, std::string>{{100, "hidden"}, {101, "hidden"}}));
  EXPECT_EQ(fixture.windows.refits[100], 1);
  EXPECT_EQ(fixture.windows.refits[101], 1);
}

TEST(PrivacyCurtainViewManagerTest, TranscriptOnlyOnSwitchesAndInputBlockedWhileShown) {
  Fixture fixture;
  fixture.manager->updatePrivacyCurtains({display(1, "10-20-30")});
  fixture.manager->hidePrivacyCurtain();
  fixture.manager->showPrivacyCurtain(std::nullopt);
  EXPECT_TRUE(fixture.grab->grabbed());
  fixture.manager->showPrivacyCurtain("Dana");
  fixture.manager->hidePrivacyCurtain();
  EXPECT_FALSE(fixture.grab->grabbed());
  EXPECT_EQ(fixture.manager->windowIDs(), std::vector<uint32_t>{100});
  fixture.manager->showPrivacyCurtain(std::nullopt);
  EXPECT_EQ(fixture.transcript,
            (std::vector<std::string>{"Privacy curtain enabled", "Privacy curtain disabled",
                                      "Privacy curtain enabled"}));
  // A later show without a requestor keeps the last name.
  EXPECT_EQ(fixture.manager->curtainMessage().rfind("Dana ", 0), 0U);
  EXPECT_NE(fixture.manager->curtainMessage().find(" Super\u00A0+\u00A0Escape"), std::string::npos);
}

TEST(PrivacyCurtainViewManagerTest, AFailedGrabIsTriedAgainAtTheNextShow) {
  Fixture fixture;
  fixture.grab->setGrabSucceeds(false);
  fixture.manager->showPrivacyCurtain(std::nullopt);
  EXPECT_FALSE(fixture.grab->grabbed());
  fixture.grab->setGrabSucceeds(true);
  fixture.manager->showPrivacyCurtain(std::nullopt);
  EXPECT_TRUE(fixture.grab->grabbed());
}

TEST(PrivacyCurtainViewManagerTest, OnlySuperEscapeWithNothingElseHeldDismisses) {
  using Kind = platform::InputEvent::Kind;
  constexpr uint32_t escape = 0xff1b, superL = 0xffeb, superR = 0xffec, shift = 0xffe1, a = 0x61;
  struct Row {
    const char* name;
    std::set<uint32_t> held;
    uint32_t key;
    bool dismisses;
  };
  const Row rows[] = {
      {"left super", {superL}, escape, true},        {"right super", {superR}, escape, true},
      {"escape alone", {}, escape, false},           {"super and shift", {superL, shift}, escape, false},
      {"super and another key", {superL}, a, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PrivacyCurtainViewManager::isDismissal(row.key, row.held), row.dismisses);
  }

  Fixture fixture;
  fixture.manager->showPrivacyCurtain(std::nullopt);
  fixture.key(Kind::keyPress, superL);
  fixture.key(Kind::keyPress, escape);
  EXPECT_EQ(fixture.dismissals, 1);
  fixture.key(Kind::keyRelease, escape);
  fixture.key(Kind::keyPress, shift);
  fixture.key(Kind::keyPress, escape);
  EXPECT_EQ(fixture.dismissals, 1);
}

TEST(PrivacyCurtainViewManagerTest, CapturesLeaveOutTheCurtainWindows) {
  auto fixture = std::make_shared<Fixture>();
  std::shared_ptr<const PrivacyCurtainViewManager> manager(fixture, fixture->manager.get());
  installCurtainCaptureExclusion(manager);
  fixture->manager->updatePrivacyCurtains({display(1, "10-20-30"), display(2, "10-20-31", 1920)});
  EXPECT_EQ(OVScreenPlatform::current()->privacyCurtainWindowIDs(), (std::vector<uint32_t>{100, 101}));
  manager.reset();
  fixture.reset();
  EXPECT_TRUE(OVScreenPlatform::current()->privacyCurtainWindowIDs().empty());
  OVScreenPlatform::install(nullptr);
}

TEST(PrivacyCurtainViewManagerTest, GoingAwayReleasesTheInputAndClosesTheWindows) {
  Fixture fixture;
  fixture.manager->updatePrivacyCurtains({display(1, "10-20-30")});
  fixture.manager->showPrivacyCurtain(std::nullopt);
  fixture.manager.reset();
  EXPECT_FALSE(fixture.grab->grabbed());
  EXPECT_EQ(fixture.windows.state[100], "closed");
}

}  // namespace
}  // namespace orvanta
