#pragma once

#include <optional>
#include <string>

namespace orvanta {

// The auto-close countdown of the disconnected and session-ended screens.

// The message shows whole seconds left from 1 up; below that the disconnected screen keeps a blank line.
bool showsCountdownMessage(std::optional<int> secondsLeft);
// "AutoCloseMessage" with every "{0}" replaced by the seconds in decimal digits.
std::string countdownMessage(const std::string& localizedTemplate, int secondsLeft);
// Screen-reader users hear every tenth second, and every second one in the last ten; never 0.
bool announcesCountdown(int secondsLeft);
// The bar's share of the first total seen, within 0...1; none while either is missing or the total is not
// above 0.
std::optional<double> countdownFraction(std::optional<double> fineLeft, std::optional<double> total);

// Every occurrence of `placeholder` in `text` replaced by `value`.
std::string replaceAll(std::string text, const std::string& placeholder, const std::string& value);

}  // namespace orvanta
