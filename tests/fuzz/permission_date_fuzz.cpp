// The date kept in application storage since the screen-sharing permission was first asked for: whatever
// text the storage holds, it is read without fault, a date read from it lies within the years the text can
// name, and a date in the plain form written back reads as the same second.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/metrics/state_change_analysis.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(orvanta::fuzz::text(data, size));
  const auto date = orvanta::metrics::parseInternetDate(text);
  if (!date)
    return 0;
  const double seconds = date->time_since_epoch().count();
  // Year 0000 less a day's offset, year 9999 plus one: what four digits and an offset can reach.
  orvanta::fuzz::check(std::isfinite(seconds) && seconds > -62'200'000'000.0 && seconds < 253'500'000'000.0,
                       "a date beyond what the text can name");
  if (text.size() == 20 && text.back() == 'Z') {
    const auto again = orvanta::metrics::parseInternetDate(orvanta::metrics::formatPermissionDate(*date));
    orvanta::fuzz::check(again && std::floor(again->time_since_epoch().count()) == std::floor(seconds),
                         "a plain date reads back to the same second");
  }
  return 0;
}
