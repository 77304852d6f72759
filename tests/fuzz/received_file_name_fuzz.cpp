// Feeds arbitrary bytes as a server's file name: the name a received file gets, and every name tried after a
// collision, must be one plain entry of the folder (no "/", no NUL, not "." or "..", never empty) of at most
// 255 bytes, and hold nothing that the shown form would still replace (a control or format character, a
// byte that is no UTF-8).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/filetransfer/received_file_name.h"

namespace {

void check(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > orvanta::ReceivedFileName::kMaxBytes ||
      name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
      orvanta::ReceivedFileName::shown(name) != name)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown = orvanta::ReceivedFileName::shown(text);
  if (orvanta::ReceivedFileName::shown(shown) != shown)
    std::abort();
  const std::string plain = orvanta::ReceivedFileName::plain(text);
  check(plain);
  for (unsigned n : {1u, 2u, 10u, 4294967295u})
    check(orvanta::ReceivedFileName::candidate(plain, n));
  return 0;
}
