#include "platform/ipc/sdbus_values.h"

#include <cstring>

namespace platform::ipc::sdbus {

namespace {

std::string describe(int code) {
  return std::strerror(-code);
}

// The longest signature D-Bus allows. sd-bus takes a longer one for a variant when writing, but its reader
// then refuses the whole message, so it is refused here, before anything is sent.
constexpr std::size_t kMaximumSignatureLength = 255;
// sd-bus's reader takes one character less inside a variant: a variant holding a 255-character signature
// is written, then the whole message is refused as bad when read.
constexpr std::size_t kMaximumVariantSignatureLength = 254;

int appendValue(sd_bus_message* message, const BusValue& value) {
  switch (value.type()) {
    case 'b': {
      int flag = value.asBoolean() ? 1 : 0;
      return sd_bus_message_append_basic(message, 'b', &flag);
    }
    case 'y': {
      auto number = static_cast<std::uint8_t>(value.asUnsigned());
      return sd_bus_message_append_basic(message, 'y', &number);
    }
    case 'n': {
      auto number = static_cast<std::int16_t>(value.asSigned());
      return sd_bus_message_append_basic(message, 'n', &number);
    }
    case 'q': {
      auto number = static_cast<std::uint16_t>(value.asUnsigned());
      return sd_bus_message_append_basic(message, 'q', &number);
    }
    case 'i':
    case 'h': {
      auto number = static_cast<std::int32_t>(value.asSigned());
      return sd_bus_message_append_basic(message, value.type(), &number);
    }
    case 'u': {
      auto number = static_cast<std::uint32_t>(value.asUnsigned());
      return sd_bus_message_append_basic(message, 'u', &number);
    }
    case 'x': {
      std::int64_t number = value.asSigned();
      return sd_bus_message_append_basic(message, 'x', &number);
    }
    case 't': {
      std::uint64_t number = value.asUnsigned();
      return sd_bus_message_append_basic(message, 't', &number);
    }
    case 'd': {
      double number = value.asReal();
      return sd_bus_message_append_basic(message, 'd', &number);
    }
    case 'g':
      if (value.asText().size() > kMaximumSignatureLength)
        return -EINVAL;
      return sd_bus_message_append_basic(message, 'g', value.asText().c_str());
    case 's':
    case 'o':
      return sd_bus_message_append_basic(message, value.type(), value.asText().c_str());
    case 'a':
    case 'r':
    case 'e':
    case 'v': {
      // D-Bus has no empty structure, and a dictionary entry holds exactly a key and a value.
      const auto members = value.children().size();
      if ((value.type() == 'r' && members == 0) || (value.type() == 'e' && members != 2) ||
          (value.type() == 'v' && members != 1))
        return -EINVAL;
      std::string contents;
      if (value.type() == 'a')
        contents = value.elementSignature();
      else if (value.type() == 'v')
        contents = value.children().front().signature();
      else
        contents = signatureOf(value.children());
      if (contents.size() > (value.type() == 'v' ? kMaximumVariantSignatureLength : kMaximumSignatureLength))
        return -EINVAL;
      int result = sd_bus_message_open_container(message, value.type(), contents.c_str());
      if (result < 0)
        return result;
      for (const auto& child : value.children()) {
        result = appendValue(message, child);
        if (result < 0)
          return result;
      }
      return sd_bus_message_close_container(message);
    }
    default:
      return -EINVAL;
  }
}

int readValue(sd_bus_message* message, char type, const char* contents, BusValue& value) {
  int result = 0;
  switch (type) {
    case 'b': {
      int flag = 0;
      result = sd_bus_message_read_basic(message, 'b', &flag);
      value = BusValue::boolean(flag != 0);
      return result;
    }
    case 'y': {
      std::uint8_t number = 0;
      result = sd_bus_message_read_basic(message, 'y', &number);
      value = BusValue::byte(number);
      return result;
    }
    case 'n': {
      std::int16_t number = 0;
      result = sd_bus_message_read_basic(message, 'n', &number);
      value = BusValue::int16(number);
      return result;
    }
    case 'q': {
      std::uint16_t number = 0;
      result = sd_bus_message_read_basic(message, 'q', &number);
      value = BusValue::uint16(number);
      return result;
    }
    case 'i': {
      std::int32_t number = 0;
      result = sd_bus_message_read_basic(message, 'i', &number);
      value = BusValue::int32(number);
      return result;
    }
    case 'h': {
      std::int32_t number = 0;
      result = sd_bus_message_read_basic(message, 'h', &number);
      value = BusValue::unixFd(number);
      return result;
    }
    case 'u': {
      std::uint32_t number = 0;
      result = sd_bus_message_read_basic(message, 'u', &number);
      value = BusValue::uint32(number);
      return result;
    }
    case 'x': {
      std::int64_t number = 0;
      result = sd_bus_message_read_basic(message, 'x', &number);
      value = BusValue::int64(number);
      return result;
    }
    case 't': {
      std::uint64_t number = 0;
      result = sd_bus_message_read_basic(message, 't', &number);
      value = BusValue::uint64(number);
      return result;
    }
    case 'd': {
      double number = 0;
      result = sd_bus_message_read_basic(message, 'd', &number);
      value = BusValue::real(number);
      return result;
    }
    case 's':
    case 'o':
    case 'g': {
      const char* text = nullptr;
      result = sd_bus_message_read_basic(message, type, &text);
      std::string copy = text != nullptr ? text : "";
      value = type == 's'   ? BusValue::string(std::move(copy))
              : type == 'o' ? BusValue::objectPath(std::move(copy))
                            : BusValue::signatureText(std::move(copy));
      return result;
    }
    case 'a':
    case 'r':
    case 'e':
    case 'v': {
      result = sd_bus_message_enter_container(message, type, contents);
      if (result < 0)
        return result;
      std::vector<BusValue> children;
      char childType = 0;
      const char* childContents = nullptr;
      while ((result = sd_bus_message_peek_type(message, &childType, &childContents)) > 0) {
        BusValue child;
        result = readValue(message, childType, childContents, child);
        if (result < 0)
          return result;
        children.push_back(std::move(child));
      }
      if (result < 0)
        return result;
      result = sd_bus_message_exit_container(message);
      if (result < 0)
        return result;
      std::string signature = contents != nullptr ? contents : "";
      switch (type) {
        case 'a':
          value = BusValue::array(std::move(signature), std::move(children));
          break;
        case 'r':
          value = BusValue::structure(std::move(children));
          break;
        case 'e':
          if (children.size() != 2)
            return -EBADMSG;
          value = BusValue::dictEntry(std::move(children[0]), std::move(children[1]));
          break;
        default:
          if (children.size() != 1)
            return -EBADMSG;
          value = BusValue::variant(std::move(children[0]));
          break;
      }
      return 1;
    }
    default:
      return -EBADMSG;
  }
}

}  // namespace

orvanta::Expected<void> appendValues(sd_bus_message* message, const std::vector<BusValue>& values) {
  // The body's signature, all values together, has the same limit as any other.
  std::size_t bodySignature = 0;
  for (const auto& value : values)
    bodySignature += value.signature().size();
  if (bodySignature > kMaximumSignatureLength)
    return orvanta::Error{"the values' signature is " + std::to_string(bodySignature) +
                          " characters long, more than " + std::to_string(kMaximumSignatureLength)};
  for (const auto& value : values) {
    int result = appendValue(message, value);
    if (result < 0)
      return orvanta::Error{"cannot append a value of signature \"" + value.signature() +
                            "\": " + describe(result)};
  }
  return {};
}

orvanta::Expected<std::vector<BusValue>> readValues(sd_bus_message* message) {
  std::vector<BusValue> values;
  char type = 0;
  const char* contents = nullptr;
  int result = 0;
  while ((result = sd_bus_message_peek_type(message, &type, &contents)) > 0) {
    BusValue value;
    result = readValue(message, type, contents, value);
    if (result < 0)
      break;
    values.push_back(std::move(value));
  }
  if (result < 0)
    return orvanta::Error{"cannot read the message body: " + describe(result)};
  return values;
}

}  // namespace platform::ipc::sdbus
