#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace platform::socketio {

// Event arguments and payloads. Binary values are `Json::binary(...)`: they travel as attachments.
using Json = nlohmann::ordered_json;
using Bytes = std::vector<uint8_t>;

// Packet types of the Socket.IO protocol, version 5.
enum class SocketIoPacketType : int {
  connect = 0,
  disconnect = 1,
  event = 2,
  ack = 3,
  connectError = 4,
  binaryEvent = 5,
  binaryAck = 6,
};

struct SocketIoPacket {
  SocketIoPacketType type = SocketIoPacketType::event;
  std::string nsp = "/";
  std::optional<int64_t> id;
  // Absent for packets without data (DISCONNECT, a CONNECT without auth). Binary values are real binary here;
  // the placeholders of the wire form exist only between `decodeSocketIoPacket` and
  // `SocketIoBinaryAssembler`.
  std::optional<Json> data;

  bool operator==(const SocketIoPacket&) const = default;
};

// A packet as it goes out: the text frame and the attachments that follow it, one binary frame each.
struct EncodedSocketIoPacket {
  std::string text;
  std::vector<Bytes> attachments;
};

// Encodes a packet. An event or ack whose data holds binary values becomes BINARY_EVENT / BINARY_ACK with
// placeholders, whatever type the caller put in.
EncodedSocketIoPacket encodeSocketIoPacket(const SocketIoPacket& packet);
// The same for a packet the caller gives up: its binary values move into the attachments uncopied.
EncodedSocketIoPacket encodeSocketIoPacket(SocketIoPacket&& packet);

// The header of a text frame: the packet with placeholders still in `data`, and how many attachments follow.
struct DecodedSocketIoHeader {
  SocketIoPacket packet;
  int attachments = 0;
};

// Deepest nesting of arrays and objects a received payload may have.
inline constexpr int kMaxSocketIoNesting = 128;

// Decodes one text frame. Malformed input (unknown type, bad attachment count, broken JSON, data nested
// deeper than `kMaxSocketIoNesting` or of the wrong shape for the type) gives an error and no packet.
orvanta::Expected<DecodedSocketIoHeader> decodeSocketIoPacket(std::string_view text);

// An EVENT frame read only as far as its routing needs: the namespace, the acknowledgement id, the event's name
// and its first argument. Its data stays the server's text, for whoever takes the event to parse.
struct SocketIoEventPeek {
  std::string nsp = "/";
  std::optional<int64_t> id;
  std::string event;
  std::string first;
  // The JSON array after the header (the name, then every argument), unchecked: a view into the frame.
  std::string_view data;
};

// Reads the header of a text frame and its data up to the end of the first argument, leaving the rest unread.
// Only a plain EVENT (no attachments) whose name and first argument are texts without escapes is read this
// way; anything else gives none and is decoded whole. Says nothing about whether the rest of the data is
// valid: `decodeSocketIoEventData` checks it as `decodeSocketIoPacket` would have.
std::optional<SocketIoEventPeek> peekSocketIoEvent(std::string_view text);

// Decodes the data of an EVENT frame read with `peekSocketIoEvent`, with every check `decodeSocketIoPacket`
// makes of it (nesting, JSON, the shape of an event): the event's arguments (its name removed), as a handler
// of the event gets them.
orvanta::Expected<Json> decodeSocketIoEventData(std::string_view data);

// Collects the attachments of a binary packet and puts them in place of the placeholders.
class SocketIoBinaryAssembler final {
 public:
  enum class Outcome { needMore, complete, failed };

  // Starts with a decoded header; returns `complete` at once for a packet with no attachments (its data is
  // left as it came: only a binary packet's placeholders are replaced).
  Outcome start(DecodedSocketIoHeader header);
  // Adds the next attachment. Valid only while a packet is being assembled.
  Outcome add(Bytes attachment);
  bool busy() const { return busy_; }
  // The finished packet after `complete`; the reason after `failed`.
  SocketIoPacket takePacket();
  const std::string& error() const { return error_; }

 private:
  Outcome finish();

  bool busy_ = false;
  DecodedSocketIoHeader header_;
  std::vector<Bytes> buffers_;
  std::string error_;
};

// Replaces the placeholders in `data` by the given buffers. An error when a placeholder points past them or
// names an attachment that another placeholder already took.
orvanta::Expected<void> reconstructBinary(Json& data, std::vector<Bytes>& buffers);

}  // namespace platform::socketio
