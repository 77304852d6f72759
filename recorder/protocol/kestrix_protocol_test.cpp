#include "recorder/protocol/kestrix_protocol.h"

#include <gtest/gtest.h>

namespace kestrix::protocol {
namespace {

using platform::ipc::BusValue;

TEST(KestrixProtocolTest, EveryCallReadsBackAsSentAndOtherTypesAreRefused) {
  const std::vector<KestrixCall> calls = {
      StartLogging{"S1", {"example.com"}, {"Safari", "Mail"}},
      StopLogging{},
      SubscribeForNewChunk{"/com/orvanta/support/recorder"},
      MarkChunkSynced{-3, true},
      Pause{},
      Resume{},
      SetSharedDisplay{4000000000U},
      ProcessEvent{true, 10, 12.5, -3.25, -1, "é"},
      LogRemoteCommand{"bash", "technician", "uptime", ""},
  };
  for (const auto& call : calls) {
    std::string error;
    auto decoded = decodeCall(memberName(call), encodeArguments(call), error);
    ASSERT_TRUE(decoded) << memberName(call) << ": " << error;
    EXPECT_EQ(encodeArguments(*decoded), encodeArguments(call)) << memberName(call);
    EXPECT_EQ(decoded->index(), call.index());
  }

  struct Refused {
    const char* member;
    std::vector<BusValue> arguments;
  };
  const std::vector<Refused> refused = {
      {"StartLogging", {BusValue::string("S1"), BusValue::array("s", {})}},
      {"StartLogging", {BusValue::string("S1"), BusValue::array("i", {}), BusValue::array("s", {})}},
      {"MarkChunkSynced", {BusValue::int32(1), BusValue::boolean(true)}},
      {"ProcessEvent",
       {BusValue::boolean(true), BusValue::uint64(1), BusValue::real(0), BusValue::real(0),
        BusValue::int64(0)}},
      {"Pause", {BusValue::string("now")}},
      {"SubscribeForNewChunk", {BusValue::string("/not/a/path/value")}},
      {"Explode", {}},
  };
  for (const auto& item : refused) {
    std::string error;
    EXPECT_FALSE(decodeCall(item.member, item.arguments, error)) << item.member;
    EXPECT_FALSE(error.empty());
  }
}

TEST(KestrixProtocolTest, ChunksTravelAsDictionariesAndComeBackEqual) {
  ChunkDelivery chunk;
  chunk.chunkId = 7;
  chunk.events = {nlohmann::json::parse(
      R"({"eventType":"Mouse","id":4,"rc":true,"ts":1700000000123,
          "eventInfo":{"x":30,"elementInfo":{"name":"Send","path":"Application:Notes"}}})")};
  chunk.json = "[...]";
  chunk.isLast = true;
  auto arguments = encodeChunk(chunk);
  EXPECT_EQ(platform::ipc::signatureOf(arguments), "xaa{sv}sb");
  std::string error;
  auto back = decodeChunk(arguments, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->chunkId, 7);
  EXPECT_EQ(back->events, chunk.events);
  EXPECT_EQ(back->json, "[...]");
  EXPECT_TRUE(back->isLast);
}

TEST(KestrixProtocolTest, ChunkDictionariesWithRepeatedKeysForeignTypesOrDeepNestingAreRefused) {
  auto entry = [](const std::string& key, BusValue value) {
    return BusValue::dictEntry(BusValue::string(key), BusValue::variant(std::move(value)));
  };
  auto deep = BusValue::stringVariantDictionary({});
  for (int i = 0; i < 40; ++i)
    deep = BusValue::stringVariantDictionary({{"x", deep}});
  const std::vector<BusValue> refused = {
      BusValue::array("{sv}", {entry("id", BusValue::int64(1)), entry("id", BusValue::int64(2))}),
      BusValue::stringVariantDictionary({{"fd", BusValue::unixFd(3)}}),
      BusValue::stringVariantDictionary({{"pair", BusValue::structure({BusValue::int32(1)})}}),
      deep,
  };
  for (const auto& value : refused) {
    std::string error;
    auto events = BusValue::array("a{sv}", {value});
    EXPECT_FALSE(
        decodeChunk({BusValue::int64(1), events, BusValue::string(""), BusValue::boolean(false)}, error))
        << value.signature();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kestrix::protocol
