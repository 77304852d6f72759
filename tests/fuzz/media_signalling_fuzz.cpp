// Inbound signalling from the "janus" channel: the media stand-in's message handling, and the text the bridge
// writes to its log.
#include <memory>
#include <string>

#include "base/bounded_json.h"
#include "client/media/signalling_redaction.h"
#include "base/log/log.h"
#include "platform/media/media_stand_in.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  platform::setLogSink([](platform::LogLevel, std::string_view, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  platform::MediaStandIn framework(platform::MediaStandIn::Parts{});
  auto service = std::static_pointer_cast<platform::MediaStandInService>(
      framework.createService(platform::MediaConfiguration::defaultConfiguration(), {}));
  // Once without an offer, once while one waits for its answer.
  service->handleChannelMessage(message);
  service->beginSignalling();
  service->handleChannelMessage(message);

  const std::string logged = orvanta::redactSignalling(message);
  if (!orvanta::parseBoundedJSON(message).is_discarded()) {
    orvanta::fuzz::check(!orvanta::parseBoundedJSON(logged).is_discarded(), "redacted JSON stays JSON");
  } else {
    orvanta::fuzz::check(logged.rfind("<signalling text that is not JSON", 0) == 0,
                         "text that is not JSON is not logged");
  }
  return 0;
}
