// A "client" event of the agent's socket as the service sends it: any JSON (the Socket.IO layer has parsed
// it). The decoder must answer a message or nothing, never keep "authData" in its trace, and the loop's code
// readers must take any payload.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "agent/service/tarsel_socket_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto items = tarsel::Json::parse(text, nullptr, false);
  if (items.is_discarded())
    return 0;
  auto received = tarsel::decodeClientMessage(items);
  if (!received)
    return 0;
  auto logged = nlohmann::json::parse(received->logText, nullptr, false);
  if (!logged.is_discarded() && logged.is_object() && logged.contains("data") && logged["data"].is_object() &&
      logged["data"].contains("authData"))
    std::abort();
  if (received->payload) {
    (void)tarsel::integerCode(*received->payload);
    (void)tarsel::textField(*received->payload, "apConnectionId");
  }
  (void)tarsel::buildConnectionCheckResponse({}, received->payload.value_or(tarsel::Json::object()));
  return 0;
}
