// The seen states of files and chat messages as session storage holds them: whatever text is stored, it is
// read without fault, and what is read writes back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/ui/statusbar/session_navigation.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(orvanta::fuzz::text(data, size));
  const auto records = orvanta::decodeSeenRecords(text);
  if (!records)
    return 0;
  const auto again = orvanta::decodeSeenRecords(orvanta::encodeSeenRecords(*records).dump());
  orvanta::fuzz::check(again && *again == *records, "seen records read back as written");
  return 0;
}
