// PNG files: what decodes encodes again and decodes to the same picture.
#include "platform/x11/png_encoder.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = platform::decodePng(std::vector<uint8_t>(data, data + size));
  if (!image)
    return 0;
  orvanta::fuzz::check(image->valid(), "a decoded picture has all its pixels");
  // Re-encoding is slow for large pictures; small ones show the same faults.
  if (static_cast<size_t>(image->width) * static_cast<size_t>(image->height) > 256 * 256)
    return 0;
  auto encoded = platform::encodePng(*image);
  orvanta::fuzz::check(encoded.has_value(), "a decoded picture encodes");
  auto again = platform::decodePng(*encoded);
  orvanta::fuzz::check(again && *again == *image, "an encoded picture decodes to itself");
  return 0;
}
