#include "client/ipc/inter_process_payload.h"

#include <limits>

#include "base/value_description.h"
#include "platform/ipc/bus_value.h"

namespace orvanta {

using platform::ipc::BusValue;

namespace {

bool isMaskedKey(const std::string& key) {
  return key == "sessioncode" || key == "sessionCode";
}

}  // namespace

BusValue encodeInterProcessPayload(const InterProcessPayload& payload) {
  std::vector<std::pair<std::string, BusValue>> entries;
  entries.reserve(payload.size());
  for (const auto& [key, value] : payload) {
    if (const auto* text = std::get_if<std::string>(&value))
      entries.emplace_back(key, BusValue::string(*text));
    else if (const auto* number = std::get_if<std::int64_t>(&value))
      entries.emplace_back(key, BusValue::int64(*number));
    else
      entries.emplace_back(key, BusValue::boolean(std::get<bool>(value)));
  }
  return BusValue::stringVariantDictionary(std::move(entries));
}

DecodedInterProcessPayload decodeInterProcessPayload(const std::vector<BusValue>& arguments) {
  auto fail = [](std::string why) { return DecodedInterProcessPayload{std::nullopt, std::move(why)}; };
  if (arguments.empty())
    return fail("the message has no payload");
  const std::string signature = platform::ipc::signatureOf(arguments);
  if (arguments.size() != 1 || signature != "a{sv}")
    return fail("the payload has signature \"" + signature + "\", not \"a{sv}\"");
  InterProcessPayload payload;
  for (const auto& entry : arguments.front().children()) {
    if (entry.type() != 'e' || entry.children().size() != 2 || entry.children()[1].type() != 'v' ||
        entry.children()[1].children().size() != 1)
      return fail("the payload is not a dictionary");
    const std::string& key = entry.children()[0].asText();
    const BusValue& value = entry.children()[1].children()[0];
    InterProcessValue converted;
    if (value.type() == 's') {
      converted = value.asText();
    } else if (value.type() == 'b') {
      converted = value.asBoolean();
    } else if (value.isSignedInteger()) {
      converted = value.asSigned();
    } else if (value.isUnsignedInteger() &&
               value.asUnsigned() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      converted = static_cast<std::int64_t>(value.asUnsigned());
    } else {
      return fail("the value of " + value_description::quoted(key) + " has type \"" + value.signature() +
                  "\"" + (value.type() == 't' ? " beyond the integer range" : ""));
    }
    if (!payload.emplace(key, std::move(converted)).second)
      return fail("the key " + value_description::quoted(key) + " appears twice");
  }
  return DecodedInterProcessPayload{std::move(payload), {}};
}

std::string describeInterProcessPayload(const InterProcessPayload& payload) {
  if (payload.empty())
    return "[:]";
  std::string text = "[";
  for (const auto& [key, value] : payload) {
    if (text.size() > 1)
      text += ", ";
    text += value_description::quoted(key) + ": ";
    if (isMaskedKey(key))
      text += value_description::kMaskedValue;
    else if (const auto* content = std::get_if<std::string>(&value))
      text += value_description::quoted(*content);
    else if (const auto* number = std::get_if<std::int64_t>(&value))
      text += std::to_string(*number);
    else
      text += value_description::boolean(std::get<bool>(value));
  }
  return text + "]";
}

}  // namespace orvanta
