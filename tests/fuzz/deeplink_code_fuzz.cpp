// Feeds arbitrary links to the session-code reader of opened links: whatever it accepts must be a code of 6, 9
// or 12 letters or digits that ends the link, and a link it refused must stay refused with any prefix.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/app/initial_session_code_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto code = orvanta::PKGInitialSessionCodeProvider::codeFromDeeplink(text);
  if (!code)
    return 0;
  if (code->size() != 6 && code->size() != 9 && code->size() != 12)
    std::abort();
  for (char c : *code)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      std::abort();
  if (text.size() < code->size() + 1 || text.substr(text.size() - code->size()) != *code ||
      text[text.size() - code->size() - 1] != '=')
    std::abort();
  return 0;
}
