#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarsel {

using ConfigDictionary = std::map<std::string, std::string>;

// The agent's configuration file format: a property list whose root is a dictionary of texts. Any property-list
// form libplist reads (XML, binary) is accepted; writing gives the binary form ("bplist00").
namespace config_plist {

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text);

// The dictionary, or none when the bytes are no property list, its root is no dictionary, or a value is not
// text.
std::optional<ConfigDictionary> read(std::string_view bytes);

// The binary property list of `config`; empty when encoding failed.
std::string writeBinary(const ConfigDictionary& config);

}  // namespace config_plist
}  // namespace tarsel
