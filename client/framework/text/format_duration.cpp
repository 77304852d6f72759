#include "client/framework/text/format_duration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvanta {

std::string formatDuration(double seconds) {
  if (!std::isfinite(seconds))
    return {};
  double whole = std::trunc(std::fabs(seconds));
  // Far beyond any real duration; keeps the conversion below defined.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<int64_t>::max() / 2);
  auto total = static_cast<int64_t>(std::min(whole, kLimit));

  int64_t hours = total / 3600;
  int64_t minutes = (total % 3600) / 60;
  int64_t rest = total % 60;

  std::vector<std::string> parts;
  if (hours != 0)
    parts.push_back(std::to_string(hours) + " hr");
  if (minutes != 0)
    parts.push_back(std::to_string(minutes) + " min");
  if (rest != 0 || parts.empty())
    parts.push_back(std::to_string(rest) + " sec");

  std::string text = (seconds < 0 && total != 0) ? "-" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      text += ", ";
    text += parts[i];
  }
  return text;
}

}  // namespace orvanta
