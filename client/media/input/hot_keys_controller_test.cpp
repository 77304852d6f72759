#include "client/media/input/hot_keys_controller.h"

#include <gtest/gtest.h>

#include "client/media/input/hot_key.h"
#include "platform/input/fake_key_grab.h"
#include "platform/input/modifiers.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

const KeyCombo kSuperEscape{53, KeyCombo::commandKey};
const platform::KeyCombination kGrabbed{0xff1b, platform::modifier::super};

class HotKeysControllerTest : public testing::Test {
 protected:
  std::shared_ptr<platform::FakeKeyGrabs> grabs_ = std::make_shared<platform::FakeKeyGrabs>();
  // The closures' "main thread": tasks are kept and run when the test says so.
  std::vector<std::function<void()>> mainTasks_;
  std::shared_ptr<HotKeysController> controller_ = std::make_shared<HotKeysController>(
      grabs_->factory(),
      [this](std::function<void()> task) { mainTasks_.push_back(std::move(task)); });

  void runMain() {
    auto tasks = std::move(mainTasks_);
    mainTasks_.clear();
    for (auto& task : tasks)
      task();
  }
};

TEST_F(HotKeysControllerTest, PressesAndReleasesRunTheClosuresOnTheMainThread) {
  test::LogCapture capture;
  int downs = 0, ups = 0;
  auto hotKey = std::make_unique<HotKey>(
      kSuperEscape, [&] { ++downs; }, [&] { ++ups; }, controller_);
  EXPECT_EQ(grabs_->heldCount(kGrabbed), 1u);
  ASSERT_TRUE(capture.waitFor("HotKeysController", "Registering hotkey 'Orvanta.HotKey' complete."));

  grabs_->fire(kGrabbed, true);
  EXPECT_EQ(downs, 0) << "not before the main thread runs it";
  runMain();
  grabs_->fire(kGrabbed, false);
  runMain();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);

  hotKey->setPaused(true);
  EXPECT_FALSE(controller_->dispatchHotKeyEvent(1, true));
  hotKey->setPaused(false);
  int replaced = 0;
  hotKey->setKeyDownHandler([&] { ++replaced; });
  EXPECT_TRUE(controller_->dispatchHotKeyEvent(1, true));
  EXPECT_EQ(replaced, 1);
  hotKey->setKeyUpHandler(nullptr);
  EXPECT_FALSE(controller_->dispatchHotKeyEvent(1, false)) << "no key-up closure";

  // A press on its way to the main thread when the hot key goes runs nothing.
  grabs_->fire(kGrabbed, true);
  hotKey.reset();
  ASSERT_TRUE(capture.waitFor("HotKeysController", "Unregistering hotkey 'Orvanta.HotKey'."));
  runMain();
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(grabs_->heldCount(kGrabbed), 0u);
  EXPECT_EQ(controller_->registeredCount(), 0u);
}

TEST_F(HotKeysControllerTest, ATakenCombinationFailsAndIdsAreNeverReused) {
  test::LogCapture capture;
  {
    HotKey first(
        kSuperEscape, [] {}, nullptr, controller_);
    HotKey second(
        kSuperEscape, [] {}, nullptr, controller_);  // this process holds it already
    ASSERT_TRUE(capture.waitFor("HotKeysController", "Registering hotkey 'Orvanta.HotKey' failed."));
    EXPECT_EQ(controller_->issuedHotKeyCount(), 2u);
    EXPECT_EQ(controller_->registeredCount(), 2u) << "a failed registration keeps its entry";
    controller_->registerHotKey(first);
    EXPECT_EQ(controller_->issuedHotKeyCount(), 2u) << "registering again does nothing";
  }
  EXPECT_EQ(controller_->registeredCount(), 0u);

  grabs_->occupy(kGrabbed);  // another client
  int downs = 0;
  HotKey third(
      kSuperEscape, [&] { ++downs; }, nullptr, controller_);
  EXPECT_EQ(controller_->issuedHotKeyCount(), 3u);
  EXPECT_FALSE(controller_->dispatchHotKeyEvent(1, true)) << "id 1 is gone";
  EXPECT_EQ(grabs_->heldCount(kGrabbed), 0u);

  HotKey noKeysym(
      KeyCombo{0x3F, 0}, [] {}, nullptr, controller_);
  EXPECT_EQ(controller_->issuedHotKeyCount(), 4u);
  EXPECT_EQ(downs, 0);
}

}  // namespace
}  // namespace orvanta
