#include "client/ipc/inter_process_payload.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/ipc/bus_value.h"

namespace orvanta {
namespace {

using platform::ipc::BusValue;

BusValue dictionary(std::vector<std::pair<std::string, BusValue>> entries) {
  return BusValue::stringVariantDictionary(std::move(entries));
}

TEST(InterProcessPayloadTest, TextsIntegersAndBooleansSurviveTheTrip) {
  const InterProcessPayload payload = {
      {"status", std::int64_t{500}},
      {"reason", std::string("network \"down\"")},
      {"streaming", true},
      {"paused", false},
      {"big", std::numeric_limits<std::int64_t>::min()},
  };
  auto decoded = decodeInterProcessPayload({encodeInterProcessPayload(payload)});
  ASSERT_TRUE(decoded.payload.has_value()) << decoded.error;
  EXPECT_EQ(*decoded.payload, payload);
  EXPECT_EQ(encodeInterProcessPayload(payload).signature(), "a{sv}");

  auto empty = decodeInterProcessPayload({encodeInterProcessPayload({})});
  ASSERT_TRUE(empty.payload.has_value());
  EXPECT_TRUE(empty.payload->empty());
}

TEST(InterProcessPayloadTest, EveryIntegerTypeWithinRangeReadsAsAnInteger) {
  auto decoded = decodeInterProcessPayload({dictionary({
      {"y", BusValue::byte(255)},
      {"n", BusValue::int16(-3)},
      {"q", BusValue::uint16(65535)},
      {"i", BusValue::int32(200)},
      {"u", BusValue::uint32(4000000000u)},
      {"t", BusValue::uint64(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))},
  })});
  ASSERT_TRUE(decoded.payload.has_value()) << decoded.error;
  EXPECT_EQ(decoded.payload->at("y"), InterProcessValue(std::int64_t{255}));
  EXPECT_EQ(decoded.payload->at("n"), InterProcessValue(std::int64_t{-3}));
  EXPECT_EQ(decoded.payload->at("i"), InterProcessValue(std::int64_t{200}));
  EXPECT_EQ(decoded.payload->at("u"), InterProcessValue(std::int64_t{4000000000}));
  EXPECT_EQ(decoded.payload->at("t"), InterProcessValue(std::numeric_limits<std::int64_t>::max()));
}

TEST(InterProcessPayloadTest, AnythingButADictionaryOfTextsIntegersAndBooleansIsRefused) {
  struct Case {
    std::string name;
    std::vector<BusValue> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no argument", {}, "the message has no payload"},
      {"two arguments",
       {dictionary({}), dictionary({})},
       "the payload has signature \"a{sv}a{sv}\", not \"a{sv}\""},
      {"a text", {BusValue::string("sessionCode=123")}, "the payload has signature \"s\", not \"a{sv}\""},
      {"text values",
       {BusValue::array("{ss}", {BusValue::dictEntry(BusValue::string("k"), BusValue::string("v"))})},
       "the payload has signature \"a{ss}\", not \"a{sv}\""},
      {"a double", {dictionary({{"status", BusValue::real(200)}})}, "the value of \"status\" has type \"d\""},
      {"a nested dictionary",
       {dictionary({{"data", dictionary({{"status", BusValue::int64(200)}})}})},
       "the value of \"data\" has type \"a{sv}\""},
      {"an object path",
       {dictionary({{"p", BusValue::objectPath("/x")}})},
       "the value of \"p\" has type \"o\""},
      {"an integer out of range",
       {dictionary({{"n", BusValue::uint64(std::numeric_limits<std::uint64_t>::max())}})},
       "the value of \"n\" has type \"t\" beyond the integer range"},
      {"a key twice",
       {dictionary({{"status", BusValue::int64(200)}, {"status", BusValue::int64(500)}})},
       "the key \"status\" appears twice"},
  };
  for (const auto& [name, arguments, error] : cases) {
    auto decoded = decodeInterProcessPayload(arguments);
    EXPECT_FALSE(decoded.payload.has_value()) << name;
    EXPECT_EQ(decoded.error, error) << name;
  }
}

TEST(InterProcessPayloadTest, PrintedPayloadsMaskTheSessionCode) {
  EXPECT_EQ(describeInterProcessPayload({}), "[:]");
  EXPECT_EQ(describeInterProcessPayload({{"sessioncode", std::string("123456789")},
                                         {"sessionCode", std::string("987654321")},
                                         {"streaming", true},
                                         {"status", std::int64_t{200}},
                                         {"reason", std::string("user-deny-consent")}}),
            "[\"reason\": \"user-deny-consent\", \"sessionCode\": <masked>, \"sessioncode\": <masked>, "
            "\"status\": 200, \"streaming\": true]");
}

}  // namespace
}  // namespace orvanta
