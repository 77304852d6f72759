#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/image.h"

namespace platform {

// One line of text found in a picture: its text and its rectangle in pixels of the picture (origin top
// left, y down).
struct RecognizedLine {
  std::string text;
  Rect box;
  bool operator==(const RecognizedLine&) const = default;
};

struct TextRecognition {
  // False when recognition could not run at all; `error` says why.
  bool performed = false;
  std::string error;
  // The lines in reading order; empty when the picture holds no text.
  std::vector<RecognizedLine> lines;
};

// On-device text recognition of English text. Not thread-safe: one caller at a time.
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;
  virtual TextRecognition recognize(const Image& picture) = 0;
};

// Tesseract with the system's English data (or the data in $TESSDATA_PREFIX), loaded on first use.
std::shared_ptr<TextRecognizer> makeTesseractTextRecognizer();

}  // namespace platform
