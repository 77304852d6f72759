#include "base/value_description.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

namespace orvanta::value_description {

std::string quoted(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        result += "\\\"";
        break;
      case '\\':
        result += "\\\\";
        break;
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          result += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        else
          result += c;
    }
  }
  return result + "\"";
}

std::string number(double value) {
  if (std::isnan(value))
    return "nan";
  if (std::isinf(value))
    return value > 0 ? "inf" : "-inf";
  std::string text = fmt::format("{}", value);
  if (text.find_first_of(".e") == std::string::npos)
    text += ".0";
  return text;
}

std::string date(std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>> value) {
  double seconds = std::floor(value.time_since_epoch().count());
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (!std::isfinite(seconds) || gmtime_r(&time, &parts) == nullptr)
    return number(value.time_since_epoch().count());
  // Years are always four digits, so the distant past reads 0001-01-01 as in every other date text.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d +0000", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return buffer;
}

}  // namespace orvanta::value_description
