#include "agent/service/group_key_mask.h"

#include "base/log/secret_mask.h"

namespace tarsel {

std::string maskGroupKey(std::string line, std::string_view groupKey) {
  if (groupKey.empty())
    return line;
  const std::string mask = platform::maskSecret(groupKey);
  for (std::size_t at = line.find(groupKey); at != std::string::npos;
       at = line.find(groupKey, at + mask.size()))
    line.replace(at, groupKey.size(), mask);
  return line;
}

}  // namespace tarsel
