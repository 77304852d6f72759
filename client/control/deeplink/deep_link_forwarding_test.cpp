#include "client/control/deeplink/deep_link_forwarding.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/ipc/fake_bus.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace ipc = platform::ipc;

// Holds the handed-over work until the test runs it, as the main queue would.
class HeldExecutor {
 public:
  Executor executor() {
    return [this](std::function<void()> task) {
      std::lock_guard guard(lock_);
      tasks_.push_back(std::move(task));
    };
  }
  void runAll() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard guard(lock_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks)
      task();
  }

 private:
  std::mutex lock_;
  std::vector<std::function<void()>> tasks_;
};

class DeepLinkForwardingTest : public ::testing::Test {
 protected:
  std::unique_ptr<DeepLinkReceiver> serve(const std::shared_ptr<ipc::FakeBus>& bus, uid_t user) {
    return DeepLinkReceiver::start(
        {bus, [this](const std::string& url) { received.push_back(url); }, held.executor(), user});
  }

  ipc::MethodResult callOpenURL(ipc::Bus& from, std::vector<ipc::BusValue> arguments) {
    return from.call({DeepLinkBusNames::kServiceName, DeepLinkBusNames::kObjectPath,
                      DeepLinkBusNames::kInterface, DeepLinkBusNames::kOpenURL, std::move(arguments)},
                     std::chrono::seconds(5));
  }

  const uid_t me = ::getuid();
  std::shared_ptr<ipc::FakeBusHub> hub = ipc::FakeBusHub::make();
  std::shared_ptr<ipc::FakeBus> running = hub->connect({me, 100});
  std::shared_ptr<ipc::FakeBus> second = hub->connect({me, 200});
  std::shared_ptr<ipc::FakeBus> stranger = hub->connect({me + 1, 300});
  HeldExecutor held;
  std::vector<std::string> received;
};

TEST_F(DeepLinkForwardingTest, TheRunningCopyTakesOnlyOneLinkFromItsOwnUser) {
  auto receiver = serve(running, me);
  ASSERT_TRUE(receiver);
  const std::string link = "derezudaz://join?code=123456789";
  struct Case {
    const char* name;
    ipc::Bus* caller;
    std::vector<ipc::BusValue> arguments;
    std::string error;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"another user", stranger.get(), {ipc::BusValue::string(link)}, ipc::kErrorAccessDenied},
      {"two texts",
       second.get(),
       {ipc::BusValue::string(link), ipc::BusValue::string(link)},
       ipc::kErrorInvalidArgs},
      {"a number", second.get(), {ipc::BusValue::int32(123456789)}, ipc::kErrorInvalidArgs},
      {"another scheme",
       second.get(),
       {ipc::BusValue::string("https://x?code=123456789")},
       ipc::kErrorInvalidArgs},
      {"too long",
       second.get(),
       {ipc::BusValue::string(link + std::string(kMaxDeepLinkLength, 'a'))},
       ipc::kErrorInvalidArgs},
      {"our user", second.get(), {ipc::BusValue::string(link)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = callOpenURL(*c.caller, c.arguments);
    EXPECT_EQ(result.errorName, c.error);
  }
  // Handed over on the executor only, and unchanged: the code rule is the application's.
  EXPECT_TRUE(received.empty());
  held.runAll();
  EXPECT_EQ(received, std::vector<std::string>{link});
}

TEST_F(DeepLinkForwardingTest, ASecondCopyForwardsToTheRunningCopyOfItsOwnUserOnly) {
  test::LogCapture capture;
  const std::string link = "DEREZUDAZ:open?code=987654321";
  EXPECT_EQ(forwardDeepLink(*second, link, me), DeepLinkForwardResult::noRunningCopy);

  auto receiver = serve(running, me);
  ASSERT_TRUE(receiver);
  // Only one copy serves.
  EXPECT_EQ(serve(second, me), nullptr);
  EXPECT_EQ(forwardDeepLink(*second, "https://example.test/?code=987654321", me),
            DeepLinkForwardResult::failed);
  EXPECT_EQ(forwardDeepLink(*second, link, me), DeepLinkForwardResult::forwarded);
  held.runAll();
  EXPECT_EQ(received, std::vector<std::string>{link});

  // A name held by another user's process never gets a code.
  receiver.reset();
  running->disconnect();
  auto foreign = serve(stranger, me + 1);
  ASSERT_TRUE(foreign);
  EXPECT_EQ(forwardDeepLink(*second, link, me), DeepLinkForwardResult::failed);
  held.runAll();
  EXPECT_EQ(received.size(), 1u);

  for (const auto& entry : capture.entries())
    EXPECT_EQ(entry.message.find("987654321"), std::string::npos) << entry.message;
}

TEST_F(DeepLinkForwardingTest, OnlyALoneLinkArgumentIsForwarded) {
  using Args = std::vector<std::string>;
  struct Case {
    Args arguments;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {{"Orvanta", "derezudaz://s?code=123456"}, "derezudaz://s?code=123456"},
      {{"Orvanta", "Derezudaz:code=123456"}, "Derezudaz:code=123456"},
      {{"Orvanta"}, std::nullopt},
      {{"Orvanta", "code=123456"}, std::nullopt},
      {{"Orvanta", "derezudaz://s?code=123456", "hideUI"}, std::nullopt},
      {{"Orvanta", "derezuda"}, std::nullopt},
      {{"Orvanta", "derezudaz:" + std::string(kMaxDeepLinkLength, '1')}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(onlyDeepLinkArgument(c.arguments), c.link) << c.arguments.back();
}

}  // namespace
}  // namespace orvanta
