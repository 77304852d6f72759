// Prints the time to read path texts of 10,000 and 100,000 points (a freehand stroke: M then relative lines,
// as a drawing tool sends them) beside a plain strtod scan of the same text, the floor any reader pays, and
// their ratio (the goal: at most 3). Each time is the median of the rounds, the two taking turns.
//
//   path_data_bench [rounds]      (default 20)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/collaboration/path_data.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string stroke(int points) {
  std::string text = "M 512.25 384.5 l";
  for (int i = 1; i < points; ++i) {
    const double dx = ((i * 37) % 21 - 10) * 0.75;
    const double dy = ((i * 53) % 17 - 8) * 1.25;
    text += " " + std::to_string(dx) + "," + std::to_string(dy);
  }
  return text;
}

// Every number of the text through strtod, skipping what is not one.
double strtodScan(const std::string& text) {
  double sum = 0;
  const char* at = text.c_str();
  const char* end = at + text.size();
  while (at < end) {
    char* next = nullptr;
    const double value = std::strtod(at, &next);
    if (next == at) {
      ++at;
      continue;
    }
    sum += value;
    at = next;
  }
  return sum;
}

template <typename F>
double millisOf(F&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  volatile double sink = 0;
  for (int points : {10000, 100000}) {
    const std::string text = stroke(points);
    std::vector<double> parses;
    std::vector<double> scans;
    for (int round = 0; round < rounds; ++round) {
      parses.push_back(millisOf([&] {
        auto path = orvanta::parsePathData(text);
        sink = sink + static_cast<double>(path ? path->elements.size() : 0);
      }));
      scans.push_back(millisOf([&] { sink = sink + strtodScan(text); }));
    }
    const double parse = median(parses);
    const double scan = median(scans);
    std::printf("%7d points (%8zu bytes): parse %8.3f ms, strtod scan %8.3f ms, ratio %.2f (at most 3)\n",
                points, text.size(), parse, scan, scan > 0 ? parse / scan : 0);
  }
  return 0;
}
