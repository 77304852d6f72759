#include "client/commandagent/annotate_stderr.h"

#include <cmath>
#include <cstdint>

namespace orvanta {

namespace {

std::int64_t wholeSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0)
    return 0;
  if (seconds >= 9.0e15)
    return static_cast<std::int64_t>(9.0e15);
  return static_cast<std::int64_t>(seconds);
}

}  // namespace

std::string annotateStderr(std::string stderrText, bool timedOut, bool cancelled, double timeoutSeconds) {
  std::string notice;
  if (cancelled) {
    notice = "AI agent command was cancelled.";
  } else if (timedOut) {
    std::int64_t seconds = wholeSeconds(timeoutSeconds);
    if (timeoutSeconds >= 60 && seconds % 60 == 0)
      notice = "AI agent command timed out after " + std::to_string(seconds / 60) + " minutes.";
    else
      notice = "AI agent command timed out after " + std::to_string(seconds) + " seconds.";
  } else {
    return stderrText;
  }
  if (stderrText.empty())
    return notice;
  return stderrText + "\n" + notice;
}

}  // namespace orvanta
