// Feeds arbitrary files to the reader of the session code kept across a restart ("session.plist").
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/control/reboot/reboot_os_utils_pkg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)orvanta::RebootOSUtilsPKG::codeFromPropertyList(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
