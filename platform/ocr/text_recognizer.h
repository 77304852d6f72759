#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/x11/image.h"

namespace platform {

// One line of text found in a picture: its text and its rectangle in pixels of the picture (origin top
// left, y down).
struct RecognizedLine {
  std::string text;
  Rect box;
  bool operator==(const RecognizedLine&) const = default;
};

// The lines in reading order (none when the picture holds no text), or why recognition could not run at all.
using TextRecognition = orvanta::Expected<std::vector<RecognizedLine>>;

// On-device text recognition of English text. Not thread-safe: one caller at a time.
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;
  virtual TextRecognition recognize(const Image& picture) = 0;
};

// Tesseract with the system's English data (or the data in $TESSDATA_PREFIX), loaded on first use.
std::shared_ptr<TextRecognizer> makeTesseractTextRecognizer();

}  // namespace platform
