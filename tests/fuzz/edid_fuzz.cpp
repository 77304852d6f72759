// EDID blocks as monitors report them.
#include <span>

#include "platform/x11/edid.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto identity = platform::parseEdid(std::span<const uint8_t>(data, size))) {
    orvanta::fuzz::check(identity->manufacturer.size() == 3, "a manufacturer id has three letters");
    identity->key();
  }
  return 0;
}
