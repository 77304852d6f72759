#include "client/backend/proxy/argument_wipe.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace orvanta {

size_t wipeArgumentValues(char* begin, char* end, std::string_view key) {
  size_t wiped = 0;
  char* argument = begin;
  while (argument < end) {
    char* stop = static_cast<char*>(std::memchr(argument, '\0', static_cast<size_t>(end - argument)));
    if (stop == nullptr)
      stop = end;
    const size_t length = static_cast<size_t>(stop - argument);
    if (length > key.size() + 1 && std::memcmp(argument, key.data(), key.size()) == 0 &&
        argument[key.size()] == '=') {
      std::memset(argument + key.size() + 1, '*', length - key.size() - 1);
      ++wiped;
    }
    argument = stop + 1;
  }
  return wiped;
}

size_t wipeProcessArgumentValues(std::string_view key) {
  // Fields 48 and 49 of /proc/self/stat: where the argument block starts and ends. The command name (field 2)
  // may hold spaces, so counting starts after its closing parenthesis.
  std::ifstream file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  uintptr_t start = 0;
  uintptr_t stop = 0;
  // The text after ")" begins with field 3.
  for (int index = 3; index <= 49 && fields >> field; ++index) {
    if (index == 48)
      start = std::stoull(field);
    else if (index == 49)
      stop = std::stoull(field);
  }
  if (start == 0 || stop <= start)
    return 0;
  return wipeArgumentValues(reinterpret_cast<char*>(start), reinterpret_cast<char*>(stop), key);
}

}  // namespace orvanta
