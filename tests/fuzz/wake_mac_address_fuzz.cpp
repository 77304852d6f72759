// The hardware address of a "send_wake" request, any text. A parsed address must print back to a text the
// parser reads as the same address, and its magic packet is always 102 bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "agent/service/ov_awake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto mac = tarsel::OVAwake::parseMac(text);
  if (!mac)
    return 0;
  char printed[18];
  std::snprintf(printed, sizeof printed, "%02x:%02x:%02x:%02x:%02x:%02x", (*mac)[0], (*mac)[1], (*mac)[2],
                (*mac)[3], (*mac)[4], (*mac)[5]);
  if (tarsel::OVAwake::parseMac(printed) != mac)
    std::abort();
  if (tarsel::OVAwake::createMagicPacket(*mac).size() != 102)
    std::abort();
  return 0;
}
