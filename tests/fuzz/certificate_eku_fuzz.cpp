// Feeds arbitrary bytes to the readers of device validation: as the content of an extended-key-usage OID, as a
// whole certificate (DER) whose usages are then decoded, and as a filter text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "client/backend/extended_key_usage.h"
#include "platform/net/certificates/x509_facts.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  if (auto oid = orvanta::oidFromDerContent(bytes))
    orvanta::fuzz::check(!oid->empty() && oid->find("..") == std::string::npos, "dotted OID text");
  if (auto facts = platform::net::X509Facts::fromDer(bytes)) {
    orvanta::fuzz::check(facts->sha1Fingerprint.size() == 40, "fingerprint length");
    if (facts->extendedKeyUsageOids) {
      for (const auto& content : *facts->extendedKeyUsageOids)
        (void)orvanta::oidFromDerContent(content);
    }
  }
  (void)orvanta::requiredExtendedKeyUsage(orvanta::fuzz::text(data, size));
  return 0;
}
