#pragma once

#include <string>
#include <string_view>

namespace tarsel {

// Every whole occurrence of `groupKey` in `line` replaced by the secret mask, so log lines that leave the
// process never carry the organisation's key; a part of the key stays as it is. An empty key changes nothing.
std::string maskGroupKey(std::string line, std::string_view groupKey);

}  // namespace tarsel
