#include "platform/x11/screen_saver_query.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ipc/fake_bus.h"
#include "base/log/log.h"

namespace platform {
namespace {

using ipc::BusValue;
using ipc::MethodResult;

constexpr std::chrono::milliseconds kTimeout{1000};

// The desktop's screensaver on a fake bus: owns the name as the given user and answers GetActive with
// `answer`.
class ScreenSaverOnFakeBus final {
 public:
  ScreenSaverOnFakeBus(ipc::FakeBusHub& hub, uid_t user) : bus_(hub.connect({user, 4000})) {
    bus_->requestName("org.freedesktop.ScreenSaver");
    object_ = bus_->exportObject("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                 [this](const ipc::IncomingCall& call) {
                                   ++calls;
                                   if (call.member != "GetActive")
                                     return MethodResult::failure(ipc::kErrorUnknownMethod, call.member);
                                   std::lock_guard lock(mutex_);
                                   return answer_;
                                 });
  }

  void answer(MethodResult result) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(result);
  }
  static MethodResult active(bool value) { return MethodResult{{}, {}, {BusValue::boolean(value)}}; }

  std::atomic<int> calls{0};

 private:
  std::shared_ptr<ipc::FakeBus> bus_;
  std::unique_ptr<ipc::BusRegistration> object_;
  std::mutex mutex_;
  MethodResult answer_ = active(false);
};

class ScreenSaverQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    setLogSink([this](LogLevel, std::string_view, std::string_view message) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(message);
    });
  }
  void TearDown() override { setLogSink({}); }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  std::shared_ptr<ipc::FakeBusHub> hub_ = ipc::FakeBusHub::make();
  std::shared_ptr<ipc::FakeBus> us_ = hub_->connect({getuid(), getpid()});
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(ScreenSaverQueryTest, TheOwnersAnswerIsTheLockState) {
  ScreenSaverOnFakeBus service(*hub_, getuid());
  EXPECT_EQ(queryScreenSaverActive(*us_, getuid(), kTimeout), std::optional<bool>(false));
  service.answer(ScreenSaverOnFakeBus::active(true));
  EXPECT_EQ(queryScreenSaverActive(*us_, getuid(), kTimeout), std::optional<bool>(true));
  EXPECT_TRUE(lines().empty());
}

TEST_F(ScreenSaverQueryTest, AServiceOfAnotherUserIsNeitherAskedNorBelieved) {
  ScreenSaverOnFakeBus service(*hub_, getuid() + 1);
  service.answer(ScreenSaverOnFakeBus::active(true));
  EXPECT_EQ(queryScreenSaverActive(*us_, getuid(), kTimeout), std::nullopt);
  EXPECT_EQ(service.calls, 0);
  EXPECT_EQ(lines(), std::vector<std::string>{"Ignoring org.freedesktop.ScreenSaver owned by another user"});
}

TEST_F(ScreenSaverQueryTest, AnswersThatAreNotOneBooleanGiveNothing) {
  ScreenSaverOnFakeBus service(*hub_, getuid());
  struct Case {
    MethodResult answer;
    std::string line;
  };
  const std::vector<Case> cases = {
      {MethodResult{{}, {}, {BusValue::string("yes")}}, "ScreenSaver.GetActive answered without a Boolean"},
      {MethodResult{{}, {}, {}}, "ScreenSaver.GetActive answered without a Boolean"},
      {MethodResult{{}, {}, {BusValue::boolean(true), BusValue::boolean(true)}},
       "ScreenSaver.GetActive answered without a Boolean"},
      {MethodResult::failure(ipc::kErrorNoReply, "late"),
       "ScreenSaver.GetActive failed: org.freedesktop.DBus.Error.NoReply late"},
  };
  for (const auto& [answer, line] : cases) {
    service.answer(answer);
    EXPECT_EQ(queryScreenSaverActive(*us_, getuid(), kTimeout), std::nullopt) << line;
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back(), line);
  }
}

TEST_F(ScreenSaverQueryTest, NoServiceGivesNothingQuietly) {
  EXPECT_EQ(queryScreenSaverActive(*us_, getuid(), kTimeout), std::nullopt);
  EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace platform
