#pragma once

#include <vector>

#include "platform/ocr/text_recognizer.h"

namespace platform {

// Answers every picture with the recognition it was given, and keeps the pictures it saw.
class FakeTextRecognizer final : public TextRecognizer {
 public:
  explicit FakeTextRecognizer(TextRecognition answer = std::vector<RecognizedLine>{})
      : answer_(std::move(answer)) {}

  void answer(TextRecognition recognition) { answer_ = std::move(recognition); }
  const std::vector<Image>& pictures() const { return pictures_; }

  TextRecognition recognize(const Image& picture) override {
    pictures_.push_back(picture);
    return answer_;
  }

 private:
  TextRecognition answer_;
  std::vector<Image> pictures_;
};

}  // namespace platform
