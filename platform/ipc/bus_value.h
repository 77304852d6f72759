#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::ipc {

// One D-Bus value, as read off a message or to be written into one. Basic values carry their number or text;
// containers carry their children:
//   'a' array          children = the elements, elementSignature() = their signature (kept for empty arrays)
//   'r' structure      children = the members
//   'e' dictionary entry  children = key, value
//   'v' variant        children = the one contained value
// Type codes are the D-Bus ones ('b', 'y', 'n', 'q', 'i', 'u', 'x', 't', 'd', 's', 'o', 'g', 'h'), except
// that structures and dictionary entries use 'r' and 'e' (their signatures print as "(...)" and "{...}").
class BusValue final {
 public:
  BusValue() = default;

  static BusValue boolean(bool value);
  static BusValue byte(std::uint8_t value);
  static BusValue int16(std::int16_t value);
  static BusValue uint16(std::uint16_t value);
  static BusValue int32(std::int32_t value);
  static BusValue uint32(std::uint32_t value);
  static BusValue int64(std::int64_t value);
  static BusValue uint64(std::uint64_t value);
  static BusValue real(double value);
  static BusValue string(std::string value);
  static BusValue objectPath(std::string value);
  static BusValue signatureText(std::string value);
  // A file descriptor's number as the message held it; never owned or used by this layer.
  static BusValue unixFd(std::int32_t value);
  static BusValue variant(BusValue contained);
  static BusValue array(std::string elementSignature, std::vector<BusValue> elements);
  static BusValue structure(std::vector<BusValue> members);
  static BusValue dictEntry(BusValue key, BusValue value);
  // "a{sv}": each value wrapped in a variant.
  static BusValue stringVariantDictionary(std::vector<std::pair<std::string, BusValue>> entries);

  char type() const { return type_; }
  // This value's complete signature ("s", "a{sv}", "(ii)", ...); empty for a default-made value.
  std::string signature() const;
  const std::string& elementSignature() const { return text_; }

  bool isBasic() const;
  bool isSignedInteger() const { return type_ == 'n' || type_ == 'i' || type_ == 'x'; }
  bool isUnsignedInteger() const { return type_ == 'y' || type_ == 'q' || type_ == 'u' || type_ == 't'; }
  bool isText() const { return type_ == 's' || type_ == 'o' || type_ == 'g'; }

  bool asBoolean() const { return unsigned_ != 0; }
  std::int64_t asSigned() const { return signed_; }
  std::uint64_t asUnsigned() const { return unsigned_; }
  double asReal() const { return real_; }
  const std::string& asText() const { return text_; }
  const std::vector<BusValue>& children() const { return children_; }

  bool operator==(const BusValue& other) const = default;

 private:
  static BusValue basic(char type);

  char type_ = '\0';
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
  double real_ = 0;
  std::string text_;  // texts; the element signature of arrays
  std::vector<BusValue> children_;
};

// The concatenated signatures of a list of values (a message body's signature).
std::string signatureOf(const std::vector<BusValue>& values);

}  // namespace platform::ipc
