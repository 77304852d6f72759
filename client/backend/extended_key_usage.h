#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The extended key usage a device-validation filter text requires, as a dotted OID: nothing for an empty
// text, "*", "any" or "all" (any letter case); a text starting with a digit as it stands; a known usage name
// (letter case, spaces and "-" ignored: "Client Authentication", "client-auth") as its OID; any other name as
// the trimmed text, unchanged.
std::optional<std::string> requiredExtendedKeyUsage(std::string_view filter);

// The dotted text of an OID from its DER content bytes (no tag, no length): the first byte gives the first two
// arcs (byte / 40 and byte % 40), the rest are base-128 groups. Nothing for an empty input, an arc wider than
// 57 bits or a last group that announces more bytes.
std::optional<std::string> oidFromDerContent(const std::vector<uint8_t>& bytes);

}  // namespace orvanta
