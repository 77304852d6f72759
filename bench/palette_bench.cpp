// Prints how long the main thread spends building palettes: the default one (brand and accent maps of the
// built-in colours), a branded one, the high-contrast one (no generator), and the brand map alone.
//
//   palette_bench [rounds]      (default 2000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "client/ui/foundation/color_scheme_generator.h"
#include "client/ui/foundation/ov_colors.h"

namespace {

using Clock = std::chrono::steady_clock;

void measure(const char* what, int rounds, const std::function<void(int)>& work) {
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i)
    work(i);
  double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
  std::printf("%-28s %9.1f us each\n", what, micros);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  volatile double sink = 0;
  measure("default palette", rounds, [&](int) { sink = sink + orvanta::OVColors(false).window.red; });
  measure("branded palette", rounds, [&](int i) {
    auto brand = orvanta::ColorValue::fromRgb8(i & 0xFF, (i * 7) & 0xFF, (i * 13) & 0xFF);
    auto accent = orvanta::ColorValue::fromRgb8((i * 3) & 0xFF, (i * 5) & 0xFF, (i * 11) & 0xFF);
    sink = sink + orvanta::OVColors(brand, accent).brand.red;
  });
  measure("high-contrast palette", rounds, [&](int) { sink = sink + orvanta::OVColors(true).window.red; });
  measure("brand map", rounds, [&](int) {
    sink = sink + static_cast<double>(orvanta::ColorSchemeGenerator::brandPalette("#FBA757").size());
  });
  return 0;
}
