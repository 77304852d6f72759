// A "pub" event on the "ai_agent" channel comes from the technician's side. The input is read as JSON; a usable
// list goes through the command reader, its shape description and, with the limits it carried, the output
// trimming of its own text and of a built text, whose result must never be longer than the text it came from
// plus one marker line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/commandagent/wire/ai_agent_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvanta::ai_agent_payload::Json;
  namespace payload = orvanta::ai_agent_payload;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Json parsed = Json::parse(bytes, nullptr, false);
  if (parsed.is_discarded())
    return 0;
  (void)payload::describeShape(parsed);
  const auto result = payload::parseCommand(parsed, orvanta::aiAgentNow());
  if (!result.request)
    return 0;
  const auto& request = *result.request;
  if (request.command.empty() || request.jobId.empty())
    std::abort();
  for (const std::string_view text : {std::string_view(request.command), bytes}) {
    const std::string trimmed = payload::trimOutput(text, request);
    // A marker line is at most a few dozen bytes; everything else is taken from the text.
    if (trimmed.size() > text.size() + 64)
      std::abort();
  }
  const auto arguments = payload::resultArguments(request, 1, request.command, bytes);
  (void)arguments.dump(-1, ' ', false, Json::error_handler_t::replace);
  return 0;
}
