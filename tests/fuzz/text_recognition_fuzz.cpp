// Text recognition around a click with frames of any size (from the client's capture), click points of any
// value and whatever lines and boxes a recogniser reports: never a crash, a read outside a picture or a hang.
#include <cmath>
#include <cstdint>

#include "platform/ocr/fake_text_recognizer.h"
#include "recorder/recognition/ov_vision_recognizer.h"
#include "tests/fuzz/fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvanta::fuzz::FuzzedBytes bytes(data, size);
  const int width = bytes.byte() % 64;
  const int height = bytes.byte() % 64;
  platform::Image frame(width, height);
  // Sometimes a picture whose buffer does not match its size.
  if (bytes.byte() % 8 == 0)
    frame.rgba.resize(bytes.byte());
  const bool performed = bytes.byte() % 4 != 0;
  orvanta::Error error{bytes.text()};
  std::vector<platform::RecognizedLine> found;
  const int lines = bytes.byte() % 8;
  for (int index = 0; index < lines; ++index) {
    found.push_back({bytes.text(),
                     {bytes.number<int32_t>(), bytes.number<int32_t>(), bytes.number<int32_t>(),
                      bytes.number<int32_t>()}});
  }
  auto recognizer = std::make_shared<platform::FakeTextRecognizer>(
      performed ? platform::TextRecognition(std::move(found)) : platform::TextRecognition(std::move(error)));
  auto now = std::chrono::steady_clock::time_point{};
  kestrix::OVVisionRecognizer vision(recognizer, [&] { return now; });
  vision.setCroppedFrameSize(bytes.number<double>(), bytes.number<double>());
  now += std::chrono::seconds(1);
  const double x = bytes.number<double>();
  const double y = bytes.number<double>();
  vision.beginRecognition(frame, x, y, [](const auto& texts, const auto& regions, kestrix::ScreenPoint) {
    for (const auto& detection : texts) {
      if (!detection.image.empty() && !detection.image.valid())
        std::abort();
    }
    for (const auto& region : regions) {
      if (!region.image.empty() && !region.image.valid())
        std::abort();
    }
    (void)kestrix::recognizedTextSuffix(texts);
  });
  return 0;
}
