#include "client/ui/session/countdown_rules.h"

#include <algorithm>

namespace orvanta {

bool showsCountdownMessage(std::optional<int> secondsLeft) {
  return secondsLeft && *secondsLeft >= 1;
}

std::string countdownMessage(const std::string& localizedTemplate, int secondsLeft) {
  return replaceAll(localizedTemplate, "{0}", std::to_string(secondsLeft));
}

bool announcesCountdown(int secondsLeft) {
  if (secondsLeft <= 0)
    return false;
  return secondsLeft % 10 == 0 || (secondsLeft < 10 && secondsLeft % 2 == 0);
}

std::optional<double> countdownFraction(std::optional<double> fineLeft, std::optional<double> total) {
  if (!fineLeft || !total || *total <= 0)
    return std::nullopt;
  return std::clamp(std::max(*fineLeft, 0.0) / *total, 0.0, 1.0);
}

std::string replaceAll(std::string text, const std::string& placeholder, const std::string& value) {
  if (placeholder.empty())
    return text;
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace orvanta
