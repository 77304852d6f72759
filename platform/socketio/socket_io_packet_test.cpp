#include "platform/socketio/socket_io_packet.h"

#include <gtest/gtest.h>

#include "platform/socketio/engine_io_packet.h"

namespace platform::socketio {
namespace {

Json parse(const char* text) {
  return Json::parse(text);
}

SocketIoPacket packet(SocketIoPacketType type,
                      std::string nsp,
                      std::optional<int64_t> id,
                      std::optional<Json> data) {
  return SocketIoPacket{type, std::move(nsp), id, std::move(data)};
}

// The examples of the Socket.IO protocol documentation (version 5), both ways.
TEST(SocketIoPacketTest, DocumentedPacketsEncodeAndDecode) {
  struct Case {
    const char* wire;
    SocketIoPacket packet;
  } cases[] = {
      {"0", packet(SocketIoPacketType::connect, "/", std::nullopt, std::nullopt)},
      {"0/admin,", packet(SocketIoPacketType::connect, "/admin", std::nullopt, std::nullopt)},
      {"0/admin,{\"token\":\"123\"}",
       packet(SocketIoPacketType::connect, "/admin", std::nullopt, parse(R"({"token":"123"})"))},
      {"0{\"sid\":\"oSO0OpakMV_3jnilAAAA\"}",
       packet(SocketIoPacketType::connect, "/", std::nullopt, parse(R"({"sid":"oSO0OpakMV_3jnilAAAA"})"))},
      {"4{\"message\":\"Not authorized\"}",
       packet(SocketIoPacketType::connectError, "/", std::nullopt, parse(R"({"message":"Not authorized"})"))},
      {"1/admin,", packet(SocketIoPacketType::disconnect, "/admin", std::nullopt, std::nullopt)},
      {"2[\"foo\"]", packet(SocketIoPacketType::event, "/", std::nullopt, parse(R"(["foo"])"))},
      {"2/admin,[\"bar\"]", packet(SocketIoPacketType::event, "/admin", std::nullopt, parse(R"(["bar"])"))},
      {"212[\"foo\"]", packet(SocketIoPacketType::event, "/", 12, parse(R"(["foo"])"))},
      {"3/admin,13[\"bar\"]", packet(SocketIoPacketType::ack, "/admin", 13, parse(R"(["bar"])"))},
      {"2[\"hello\",1,{\"a\":[true,null]}]",
       packet(SocketIoPacketType::event, "/", std::nullopt, parse(R"(["hello",1,{"a":[true,null]}])"))},
  };
  for (const auto& c : cases) {
    const auto encoded = encodeSocketIoPacket(c.packet);
    EXPECT_EQ(encoded.text, c.wire);
    EXPECT_TRUE(encoded.attachments.empty()) << c.wire;
    const auto decoded = decodeSocketIoPacket(c.wire);
    ASSERT_TRUE(decoded) << c.wire << ": " << decoded.error().message;
    EXPECT_EQ(decoded->attachments, 0) << c.wire;
    EXPECT_EQ(decoded->packet, c.packet) << c.wire;
  }
}

// "51-["baz",{"_placeholder":true,"num":0}]" + <Buffer 01 02 03 04> and its acknowledgement form.
TEST(SocketIoPacketTest, BinaryPacketsTravelAsPlaceholdersAndAttachments) {
  const Bytes payload = {1, 2, 3, 4};
  const auto event =
      packet(SocketIoPacketType::event, "/", std::nullopt, Json::array({"baz", Json::binary(payload)}));
  const auto encoded = encodeSocketIoPacket(event);
  EXPECT_EQ(encoded.text, R"(51-["baz",{"_placeholder":true,"num":0}])");
  ASSERT_EQ(encoded.attachments.size(), 1u);
  EXPECT_EQ(encoded.attachments[0], payload);

  const auto ack = packet(SocketIoPacketType::ack, "/admin", 15, Json::array({Json::binary(payload)}));
  EXPECT_EQ(encodeSocketIoPacket(ack).text, R"(61-/admin,15[{"_placeholder":true,"num":0}])");

  // Nested binaries are numbered in order; decoding puts them back where they were.
  Json nested = Json::array({"deep", Json::object()});
  nested[1]["first"] = Json::binary(Bytes{9});
  nested[1]["list"] = Json::array({Json::binary(Bytes{}), 3});
  const auto round = encodeSocketIoPacket(packet(SocketIoPacketType::event, "/room", 7, nested));
  EXPECT_EQ(
      round.text,
      R"(52-/room,7["deep",{"first":{"_placeholder":true,"num":0},"list":[{"_placeholder":true,"num":1},3]}])");
  auto decoded = decodeSocketIoPacket(round.text);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->attachments, 2);
  SocketIoBinaryAssembler assembler;
  EXPECT_EQ(assembler.start(std::move(*decoded)), SocketIoBinaryAssembler::Outcome::needMore);
  EXPECT_EQ(assembler.add(round.attachments[0]), SocketIoBinaryAssembler::Outcome::needMore);
  EXPECT_EQ(assembler.add(round.attachments[1]), SocketIoBinaryAssembler::Outcome::complete);
  EXPECT_EQ(assembler.takePacket(), packet(SocketIoPacketType::binaryEvent, "/room", 7, nested));
}

TEST(SocketIoPacketTest, MalformedPacketsAreRejected) {
  const char* cases[] = {
      "",                               // nothing
      "7[\"x\"]",                       // unknown type
      "9",                              // unknown type
      "2[\"bad json\",{",               // broken JSON
      "2{\"not\":\"an array\"}",        // event data that is no array
      "2[]",                            // event without a name
      "2",                              // event without data
      "3/admin,13",                     // ack without data
      "5x-[\"bad count\"]",             // attachment count that is no number
      "5-[\"empty count\"]",            // empty attachment count
      "51[\"no dash\"]",                // count without its dash
      "1/admin,{\"unexpected\":true}",  // disconnect with data
      "4",                              // connect error without data
      "0[\"array\"]",                   // connect with an array
  };
  for (const char* wire : cases) {
    const auto decoded = decodeSocketIoPacket(wire);
    ASSERT_FALSE(decoded) << "accepted '" << wire << "'";
    EXPECT_FALSE(decoded.error().message.empty()) << wire;
  }
}

// A frame read only as far as its routing needs gives the header, name and first argument the whole frame
// gives; its data then decodes to the frame's arguments, or fails where the whole frame fails.
TEST(SocketIoPacketTest, APeekedEventRoutesAndDecodesAsTheWholeFrame) {
  struct Case {
    const char* wire;
    bool peeked;
  };
  const Case cases[] = {
      {R"(2["pub","chat",{"ts":1},"key"])", true},
      {R"(2/admin,17["pub","chat"])", true},
      {R"(2 [ "pub" , "chat" , 1 ] )", true},
      {R"(2["pub","chat",{"ts":)", true},     // the rest is broken: both fail
      {R"(2["pub","chat",[[[]]]] x)", true},  // trailing text: both fail
      {R"(2["p\u0075b","chat"])", false},    // an escape: decoded whole
      {R"(2["pub",1])", false},               // a first argument that is no text
      {R"(2["pub"])", false},
      {R"(2[7,"chat"])", false},
      {R"(5-1["pub","chat",{"_placeholder":true,"num":0}])", false},  // attachments
      {R"(3["pub","chat"])", false},                                  // an answer, no event
      {R"(2/admin["pub","chat"])", false},                            // a namespace without its comma
      {"2[\"pub\x01\",\"chat\"]", false},                            // a control character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    const auto peek = peekSocketIoEvent(c.wire);
    ASSERT_EQ(peek.has_value(), c.peeked);
    if (!peek)
      continue;
    const auto whole = decodeSocketIoPacket(c.wire);
    const auto data = decodeSocketIoEventData(peek->data);
    ASSERT_EQ(data.has_value(), whole.has_value()) << (data ? "" : data.error().message);
    if (!whole) {
      EXPECT_FALSE(data.error().message.empty());
      continue;
    }
    const auto& packet = whole->packet;
    EXPECT_EQ(peek->nsp, packet.nsp);
    EXPECT_EQ(peek->id, packet.id);
    EXPECT_EQ(Json(peek->event), (*packet.data)[0]);
    EXPECT_EQ(Json(peek->first), (*packet.data)[1]);
    Json arguments = *packet.data;
    arguments.erase(arguments.begin());
    EXPECT_EQ(*data, arguments);
  }
  EXPECT_EQ(peekSocketIoEvent(R"(2/admin,17["pub","chat"])")->id, 17);
  EXPECT_EQ(peekSocketIoEvent(R"(2/admin,17["pub","chat"])")->nsp, "/admin");
}

TEST(SocketIoPacketTest, PlaceholderWithoutAttachmentFailsAssembly) {
  auto decoded = decodeSocketIoPacket(R"(51-["x",{"_placeholder":true,"num":3}])");
  ASSERT_TRUE(decoded);
  SocketIoBinaryAssembler assembler;
  ASSERT_EQ(assembler.start(std::move(*decoded)), SocketIoBinaryAssembler::Outcome::needMore);
  EXPECT_EQ(assembler.add({1}), SocketIoBinaryAssembler::Outcome::failed);
  EXPECT_FALSE(assembler.busy());
  EXPECT_EQ(assembler.add({1}), SocketIoBinaryAssembler::Outcome::failed);  // no packet under way

  // A binary packet that announces no attachments at all: its placeholder names none either, and the
  // packet is refused rather than delivered with the placeholder object in place of the bytes.
  for (const char* wire :
       {R"(50-["ev",{"_placeholder":true,"num":0}])", R"(60-7[{"_placeholder":true,"num":0}])"}) {
    decoded = decodeSocketIoPacket(wire);
    ASSERT_TRUE(decoded) << wire;
    EXPECT_EQ(assembler.start(std::move(*decoded)), SocketIoBinaryAssembler::Outcome::failed) << wire;
    EXPECT_NE(assembler.error().find("has no attachment"), std::string::npos) << assembler.error();
  }
  // Without a placeholder such a packet is whole.
  decoded = decodeSocketIoPacket(R"(50-["ev",{"n":1}])");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(assembler.start(std::move(*decoded)), SocketIoBinaryAssembler::Outcome::complete);
  EXPECT_EQ(assembler.takePacket().data, parse(R"(["ev",{"n":1}])"));
}

// A frame of about 20,000 nested arrays used to overflow the stack in the placeholder walk; deep frames are
// refused whole, whatever their type, while brackets inside strings do not count.
TEST(SocketIoPacketTest, NestingDeeperThanTheBoundIsRefused) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  struct Case {
    std::string wire;
    bool accepted;
  } cases[] = {
      {"2[\"deep\"," + nested(kMaxSocketIoNesting - 1) + "]", true},
      {"2[\"deep\"," + nested(kMaxSocketIoNesting) + "]", false},
      {"2[\"deep\"," + nested(20000) + "]", false},
      {"51-[\"deep\"," + nested(20000) + "]", false},
      {"3/room,4[" + nested(5000) + "]", false},
      {"2[\"deep\",{\"a\":" + std::string(200, '[') + "1" + std::string(200, ']') + "}]", false},
      {"2[\"text\",\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"]", true},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeSocketIoPacket(c.wire);
    ASSERT_EQ(decoded.has_value(), c.accepted)
        << c.wire.substr(0, 40) << ": " << (decoded ? "" : decoded.error().message);
    if (!c.accepted) {
      EXPECT_NE(decoded.error().message.find("nests deeper"), std::string::npos) << decoded.error().message;
    }
  }
}

// Only binary packets carry placeholders: in any other packet such an object is plain data. A placeholder may
// name each attachment once; a second one would silently get empty bytes.
TEST(SocketIoPacketTest, PlaceholdersAreReplacedOnlyInBinaryPacketsAndEachAttachmentOnce) {
  const char* plain = R"(2["x",{"_placeholder":true,"num":0}])";
  auto decoded = decodeSocketIoPacket(plain);
  ASSERT_TRUE(decoded) << decoded.error().message;
  SocketIoBinaryAssembler assembler;
  ASSERT_EQ(assembler.start(std::move(*decoded)), SocketIoBinaryAssembler::Outcome::complete)
      << assembler.error();
  EXPECT_EQ(assembler.takePacket().data, parse(R"(["x",{"_placeholder":true,"num":0}])"));

  decoded = decodeSocketIoPacket(R"(52-["dup",{"_placeholder":true,"num":0},{"_placeholder":true,"num":0}])");
  ASSERT_TRUE(decoded) << decoded.error().message;
  ASSERT_EQ(assembler.start(std::move(*decoded)), SocketIoBinaryAssembler::Outcome::needMore);
  ASSERT_EQ(assembler.add({1, 2}), SocketIoBinaryAssembler::Outcome::needMore);
  EXPECT_EQ(assembler.add({3}), SocketIoBinaryAssembler::Outcome::failed);
  EXPECT_NE(assembler.error().find("two placeholders"), std::string::npos) << assembler.error();
}

// Engine.IO v4 examples: packets, a long-polling payload with the record separator and a Base64 binary.
TEST(EngineIoPacketTest, DocumentedPacketsAndPayloads) {
  EXPECT_EQ(encodeEngineIoPacket({EngineIoPacketType::message, false, "hello"}), "4hello");
  EXPECT_EQ(encodeEngineIoPacket({EngineIoPacketType::ping, false, "probe"}), "2probe");
  EXPECT_EQ(encodeEngineIoPacket({EngineIoPacketType::upgrade, false, ""}), "5");

  const std::vector<EngineIoPacket> packets = {
      {EngineIoPacketType::message, false, "hello"},
      {EngineIoPacketType::message, false, "\xe2\x82\xac"},
      {EngineIoPacketType::message, true, std::string("\x01\x02\x03\x04", 4)},
  };
  const std::string wire =
      "4hello\x1e"
      "4\xe2\x82\xac\x1e"
      "bAQIDBA==";
  EXPECT_EQ(encodeEngineIoPayload(packets), wire);
  const auto decoded = decodeEngineIoPayload(wire);
  EXPECT_TRUE(decoded.errors.empty());
  EXPECT_EQ(decoded.packets, packets);

  const auto open = decodeEngineIoPacket(
      R"(0{"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":["websocket"],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->type, EngineIoPacketType::open);
}

TEST(EngineIoPacketTest, BadPayloadPartsAreDroppedAndTheRestKept) {
  const auto decoded = decodeEngineIoPayload(
      "4one\x1e"
      "9bad\x1e"
      "b!!!\x1e"
      "\x1e"
      "2");
  ASSERT_EQ(decoded.packets.size(), 2u);
  EXPECT_EQ(decoded.packets[0].data, "one");
  EXPECT_EQ(decoded.packets[1].type, EngineIoPacketType::ping);
  EXPECT_EQ(decoded.errors.size(), 3u);
}

TEST(EngineIoPacketTest, Base64RoundTripsEveryLength) {
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    bytes += static_cast<char>(i * 37);
  }
  EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_FALSE(base64Decode("abc"));
  EXPECT_FALSE(base64Decode("ab=c"));
}

}  // namespace
}  // namespace platform::socketio
