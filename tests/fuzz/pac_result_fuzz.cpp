// Feeds arbitrary text to the readers of proxy resolution: a PAC script's answer, and the desktop's proxy
// settings as gsettings lists them and as KDE's kioslaverc holds them.
#include <cstddef>
#include <cstdint>

#include "client/backend/proxy/pac_result.h"
#include "platform/net/proxy/desktop_proxy_settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = orvanta::fuzz::text(data, size);
  for (const auto& entry : orvanta::parsePacResult(text)) {
    orvanta::fuzz::check(entry.port <= 65535, "port range");
    orvanta::fuzz::check(entry.host.empty() == (entry.port == 0), "host and port together");
  }
  (void)platform::net::parseDesktopProxySettings(text);
  if (auto kde = platform::net::parseKdeProxySettings(text)) {
    for (const auto* server : {&kde->http, &kde->https, &kde->socks})
      orvanta::fuzz::check(
          !*server || (!(*server)->host.empty() && (*server)->port > 0 && (*server)->port <= 65535),
          "a KDE server has a host and a port");
  }
  return 0;
}
