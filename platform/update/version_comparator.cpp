#include "platform/update/version_comparator.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace platform::update {

namespace {

std::vector<std::string_view> parts(std::string_view version) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= version.size(); ++i) {
    if (i == version.size() || version[i] == '.' || version[i] == '-' || version[i] == '+') {
      result.push_back(version.substr(start, i - start));
      start = i + 1;
    }
  }
  return result;
}

bool isNumber(std::string_view part) {
  return !part.empty() &&
         std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

int compareNumbers(std::string_view left, std::string_view right) {
  // Arbitrary length: drop leading zeros, then the longer number is larger.
  left.remove_prefix(std::min(left.find_first_not_of('0'), left.size()));
  right.remove_prefix(std::min(right.find_first_not_of('0'), right.size()));
  if (left.size() != right.size())
    return left.size() < right.size() ? -1 : 1;
  const int order = left.compare(right);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int compareVersions(std::string_view left, std::string_view right) {
  const auto a = parts(left);
  const auto b = parts(right);
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const bool numberA = isNumber(a[i]);
    const bool numberB = isNumber(b[i]);
    int order = 0;
    if (numberA && numberB)
      order = compareNumbers(a[i], b[i]);
    else if (numberA != numberB)
      order = numberA ? 1 : -1;
    else
      order = a[i].compare(b[i]) < 0 ? -1 : (a[i] == b[i] ? 0 : 1);
    if (order != 0)
      return order;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform::update
