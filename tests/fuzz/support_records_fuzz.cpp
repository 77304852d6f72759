// Feeds arbitrary JSON to the strict record decoders of the back end: the support configuration, the support
// data, and the connection information and Live answer of session discovery. Input: the body of an answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/backend/backend_responses.h"
#include "client/backend/session_discovery.h"
#include "client/backend/support_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto value = orvanta::parseAnswer(body);
  if (value.is_discarded())
    return 0;
  if (auto config = orvanta::decodeSupportConfig(value))
    (void)config->description();
  if (auto support = orvanta::decodeSupportData(value))
    (void)support->description();
  (void)orvanta::connectionInfoFrom(value);
  if (auto live = orvanta::LiveConnectResponse::fromBody(body, {}))
    (void)orvanta::LiveConnectionInfo::make(live->id, live->rawDictionary);
  return 0;
}
