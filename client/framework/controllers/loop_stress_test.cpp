#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/logging/logging.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

constexpr int kSenders = 8;
constexpr int kEventsPerSender = 100000 / kSenders;

struct StressModel {
  static constexpr std::string_view typeName = "StressModel";
  std::array<int, kSenders> next{};  // the sequence number expected next from each sender
  int received = 0;
  int outOfOrder = 0;
  std::string stateDescription() const { return std::to_string(received); }
  bool operator==(const StressModel&) const = default;
};

struct StressExternalEvent {
  static constexpr EventCategory eventCategory = EventCategory::external;
  struct Posted {
    int sender;
    int sequence;
  };
  std::variant<Posted> value;
};

struct StressEffect {
  struct Nothing {};
  std::variant<Nothing> value;
};

class StressController final : public ControllerWithEventHandlers<StressModel,
                                                                  NoUserEvent,
                                                                  NoEffectsFeedbackEvent,
                                                                  StressExternalEvent,
                                                                  StressEffect> {
 public:
  explicit StressController(ConstructionKey key) : ControllerWithEventHandlers(key) {}

 protected:
  Result updateForExternalEvent(const StressModel& model, const StressExternalEvent& event) override {
    const auto& posted = std::get<StressExternalEvent::Posted>(event.value);
    StressModel next = model;
    if (posted.sequence != next.next[posted.sender])
      ++next.outOfOrder;
    next.next[posted.sender] = posted.sequence + 1;
    ++next.received;
    return Result::next(std::move(next));
  }
};

TEST(LoopStressTest, EightSendersLoseNothingKeepTheirOrderAndTheLoopStopsCleanly) {
  test::LogCapture capture;
  auto controller = makeController<StressController>();
  std::vector<std::thread> senders;
  for (int sender = 0; sender < kSenders; ++sender) {
    senders.emplace_back([&controller, sender] {
      // Half the senders wait for each event, the other half only queue theirs.
      const bool waits = sender % 2 == 1;
      for (int i = 0; i < kEventsPerSender; ++i) {
        StressExternalEvent event{StressExternalEvent::Posted{sender, i}};
        if (waits)
          controller->dispatchEventSync(event);
        else
          controller->dispatchEvent(event);
      }
    });
  }
  for (auto& sender : senders)
    sender.join();
  // Queued before this one, so processed before it returns.
  controller->dispatchEventSync(StressExternalEvent{StressExternalEvent::Posted{0, kEventsPerSender}});

  StressModel model = controller->model();
  EXPECT_EQ(model.received, kSenders * kEventsPerSender + 1);
  EXPECT_EQ(model.outOfOrder, 0);
  for (int sender = 1; sender < kSenders; ++sender)
    EXPECT_EQ(model.next[sender], kEventsPerSender) << "sender " << sender;

  controller->stop();
  EXPECT_FALSE(controller->hasRunningLoop());
  controller.reset();
  Logging::shared().logger().info("StressMarker", "done");
  // The logger may still be writing out one line per event; under a sanitizer on a small machine that takes a while.
  ASSERT_TRUE(capture.waitFor("StressMarker", "done", std::chrono::seconds(60)));
  for (const LogEntry& entry : capture.entries())
    EXPECT_NE(entry.component, "ThreadDispatchQueue") << entry.message;
}

}  // namespace
}  // namespace orvanta
