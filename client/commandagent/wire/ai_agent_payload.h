#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/commandagent/events/ai_shell_command_request.h"

namespace orvanta::ai_agent_payload {

using Json = nlohmann::ordered_json;

// The lenient readers of the "ai_agent" channel: the technician side sends numbers, texts and Booleans loosely.
std::optional<std::string> readString(const Json* value);
std::optional<bool> readBool(const Json* value);
std::optional<std::int64_t> readInt(const Json* value);

// What one "pub" event's list of values held.
struct ParseResult {
  std::optional<AIShellCommandRequest> request;
  // Set when the key was a text other than "powershell".
  std::optional<std::string> unknownKey;
};

// Reads a "pub" event's values (a JSON array): the key and the item, then the command object. A missing job id
// becomes `newJobId()`; `receivedAt` is `now`.
ParseResult parseCommand(const Json& data, AIAgentDate now);

// The shape of a payload without its values ("[string, {command: string, job_id: number}]"): commands can hold
// secrets and warnings leave the machine.
std::string describeShape(const Json& data);

// One output stream cut to the request's `top`, `tail` and `maxLines`.
std::string trimOutput(std::string_view text, const AIShellCommandRequest& request);

// Arguments of "powershell_tool_status".
Json statusArguments(const AIShellCommandRequest& request);

// Arguments of "powershell_tool_result", with both texts trimmed.
Json resultArguments(const AIShellCommandRequest& request,
                     std::int32_t exitCode,
                     std::string_view stdoutText,
                     std::string_view stderrText);

}  // namespace orvanta::ai_agent_payload
