#pragma once

#include <string>

namespace orvanta::ai_agent_payload {

// A new random (version 4) UUID in upper-case text form with hyphens, 36 characters.
std::string newUpperCaseUUID();

}  // namespace orvanta::ai_agent_payload
