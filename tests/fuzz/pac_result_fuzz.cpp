// Feeds arbitrary text to the readers of proxy resolution: what the PAC helper writes (its look-ups and its
// answer), a PAC script's answer, and the desktop's proxy settings as gsettings lists them and as KDE's
// kioslaverc holds them.
#include <cstddef>
#include <cstdint>

#include "client/backend/proxy/pac_result.h"
#include "platform/net/proxy/desktop_proxy_settings.h"
#include "platform/net/proxy/pac_helper_output.h"
#include "platform/net/proxy/pac_helper_protocol.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = orvanta::fuzz::text(data, size);
  // The helper's output as it comes, then once it has ended: every look-up is a host name, each step takes
  // only what it read, and an answer only comes whole.
  for (const bool ended : {false, true}) {
    std::string_view rest = text;
    for (;;) {
      const auto read = platform::net::readPacHelperOutput(rest, ended);
      orvanta::fuzz::check(read.consumed <= rest.size(), "a step takes no more than there is");
      if (read.kind == platform::net::PacHelperRead::Kind::lookup) {
        orvanta::fuzz::check(platform::net::isPacLookupName(read.text), "a look-up is a host name");
        orvanta::fuzz::check(read.consumed == read.text.size() + 2, "a look-up takes its line");
        rest.remove_prefix(read.consumed);
        continue;
      }
      if (read.kind == platform::net::PacHelperRead::Kind::answer)
        orvanta::fuzz::check(ended && read.consumed == rest.size(), "an answer comes whole");
      break;
    }
  }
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
