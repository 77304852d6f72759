#include "platform/ipc/bus_value.h"

#include <string_view>

namespace platform::ipc {

BusValue BusValue::basic(char type) {
  BusValue value;
  value.type_ = type;
  return value;
}

BusValue BusValue::boolean(bool value) {
  auto result = basic('b');
  result.unsigned_ = value ? 1 : 0;
  return result;
}

BusValue BusValue::byte(std::uint8_t value) {
  auto result = basic('y');
  result.unsigned_ = value;
  return result;
}

BusValue BusValue::int16(std::int16_t value) {
  auto result = basic('n');
  result.signed_ = value;
  return result;
}

BusValue BusValue::uint16(std::uint16_t value) {
  auto result = basic('q');
  result.unsigned_ = value;
  return result;
}

BusValue BusValue::int32(std::int32_t value) {
  auto result = basic('i');
  result.signed_ = value;
  return result;
}

BusValue BusValue::uint32(std::uint32_t value) {
  auto result = basic('u');
  result.unsigned_ = value;
  return result;
}

BusValue BusValue::int64(std::int64_t value) {
  auto result = basic('x');
  result.signed_ = value;
  return result;
}

BusValue BusValue::uint64(std::uint64_t value) {
  auto result = basic('t');
  result.unsigned_ = value;
  return result;
}

BusValue BusValue::real(double value) {
  auto result = basic('d');
  result.real_ = value;
  return result;
}

BusValue BusValue::string(std::string value) {
  auto result = basic('s');
  result.text_ = std::move(value);
  return result;
}

BusValue BusValue::objectPath(std::string value) {
  auto result = basic('o');
  result.text_ = std::move(value);
  return result;
}

BusValue BusValue::signatureText(std::string value) {
  auto result = basic('g');
  result.text_ = std::move(value);
  return result;
}

BusValue BusValue::unixFd(std::int32_t value) {
  auto result = basic('h');
  result.signed_ = value;
  return result;
}

BusValue BusValue::variant(BusValue contained) {
  auto result = basic('v');
  result.children_.push_back(std::move(contained));
  return result;
}

BusValue BusValue::array(std::string elementSignature, std::vector<BusValue> elements) {
  auto result = basic('a');
  result.text_ = std::move(elementSignature);
  result.children_ = std::move(elements);
  return result;
}

BusValue BusValue::structure(std::vector<BusValue> members) {
  auto result = basic('r');
  result.children_ = std::move(members);
  return result;
}

BusValue BusValue::dictEntry(BusValue key, BusValue value) {
  auto result = basic('e');
  result.children_.push_back(std::move(key));
  result.children_.push_back(std::move(value));
  return result;
}

BusValue BusValue::stringVariantDictionary(std::vector<std::pair<std::string, BusValue>> entries) {
  std::vector<BusValue> elements;
  elements.reserve(entries.size());
  for (auto& [key, value] : entries)
    elements.push_back(dictEntry(string(key), variant(std::move(value))));
  return array("{sv}", std::move(elements));
}

bool BusValue::isBasic() const {
  return type_ != '\0' && std::string_view("bynqiuxtdsogh").find(type_) != std::string_view::npos;
}

std::string BusValue::signature() const {
  switch (type_) {
    case '\0':
      return {};
    case 'a':
      return "a" + text_;
    case 'r':
      return "(" + signatureOf(children_) + ")";
    case 'e':
      return "{" + signatureOf(children_) + "}";
    default:
      return std::string(1, type_);
  }
}

std::string signatureOf(const std::vector<BusValue>& values) {
  std::string signature;
  for (const auto& value : values)
    signature += value.signature();
  return signature;
}

}  // namespace platform::ipc
