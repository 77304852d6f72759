#include "client/framework/observe/data_model_value_type.h"

#include <type_traits>
#include <variant>

#include <gtest/gtest.h>

#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/event.h"

namespace orvanta {
namespace {

struct Ping {};
struct PingUserEvent {
  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<Ping> value;
};
struct PongExternalEvent {
  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Ping> value;
};
using PingEvent = ControllerEvent<PingUserEvent, NoEffectsFeedbackEvent, PongExternalEvent>;

// Routing relies on these: only a loop's named event structs are events, never a bare case.
static_assert(UserEvent<PingUserEvent> && !ExternalEvent<PingUserEvent>);
static_assert(ExternalEvent<PongExternalEvent>);
static_assert(!Event<Ping>);
static_assert(std::is_convertible_v<PingUserEvent, PingEvent>);
static_assert(!std::is_convertible_v<Ping, PingEvent>);
static_assert(!std::is_default_constructible_v<NoUserEvent>);
static_assert(CaseOf<Ping, PingUserEvent> && !CaseOf<int, PingUserEvent>);

struct Unnamed {
  bool operator==(const Unnamed&) const = default;
};
static_assert(DataModelValueType<int>);
static_assert(!DataModelValueType<Unnamed>);

TEST(DataModelValueTypeTest, IntIsAModelWithItsDecimalFormAsState) {
  EXPECT_EQ(stateDescription(42), "42");
  EXPECT_EQ(stateDescription(-7), "-7");
  EXPECT_EQ(modelTypeName<int>(), "Int");
}

}  // namespace
}  // namespace orvanta
