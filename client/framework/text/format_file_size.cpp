#include "client/framework/text/format_file_size.h"

#include <cmath>

namespace orvanta {
namespace {

std::string grouped(std::int64_t whole) {
  std::string digits = std::to_string(whole < 0 ? -whole : whole);
  std::string out;
  const int lead = static_cast<int>(digits.size()) % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (static_cast<int>(i) - lead) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return (whole < 0 ? "-" : "") + out;
}

std::string withFraction(double value, int digits, bool zeroPad) {
  const double factor = std::pow(10.0, digits);
  const auto scaled = static_cast<std::int64_t>(std::llround(value * factor));
  const std::int64_t whole = scaled / static_cast<std::int64_t>(factor);
  std::int64_t fraction = scaled % static_cast<std::int64_t>(factor);
  std::string text = grouped(whole);
  if (digits == 0)
    return text;
  std::string fractionText = std::to_string(fraction);
  fractionText.insert(0, static_cast<std::size_t>(digits) - fractionText.size(), '0');
  if (!zeroPad) {
    while (!fractionText.empty() && fractionText.back() == '0')
      fractionText.pop_back();
  }
  if (!fractionText.empty())
    text += "." + fractionText;
  return text;
}

}  // namespace

std::string formatFileSize(std::int64_t bytes, bool zeroPad) {
  if (bytes < 0)
    bytes = 0;
  if (bytes > 1'000'000'000)
    return withFraction(static_cast<double>(bytes) / 1e9, 2, zeroPad) + " GB";
  if (bytes > 1'000'000)
    return withFraction(static_cast<double>(bytes) / 1e6, 1, zeroPad) + " MB";
  if (bytes > 1'000)
    return withFraction(static_cast<double>(bytes) / 1e3, 0, zeroPad) + " KB";
  return grouped(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace orvanta
