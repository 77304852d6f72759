#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

#include "platform/ocr/text_recognizer.h"

namespace platform {
namespace {

std::string trimmed(const char* text) {
  std::string result = text != nullptr ? text : "";
  auto first = result.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  auto last = result.find_last_not_of(" \t\r\n");
  return result.substr(first, last - first + 1);
}

class TesseractTextRecognizer final : public TextRecognizer {
 public:
  ~TesseractTextRecognizer() override {
    if (initialised_)
      api_.End();
  }

  TextRecognition recognize(const Image& picture) override {
    if (!picture.valid())
      return orvanta::Error{"the picture is empty"};
    if (!initialised_) {
      // Null: the data folder Tesseract was built with, unless TESSDATA_PREFIX names another.
      if (api_.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        return orvanta::Error{"the English recognition data cannot be loaded"};
      api_.SetPageSegMode(tesseract::PSM_AUTO);
      // A threshold of its own for each neighbourhood (Sauvola): one for the whole picture loses the text of
      // every panel whose background falls on the text's side of it (dark text on white below a coloured
      // heading).
      api_.SetVariable("thresholding_method", "2");
      initialised_ = true;
    }
    api_.SetImage(picture.rgba.data(), picture.width, picture.height, 4, picture.width * 4);
    if (api_.Recognize(nullptr) != 0) {
      api_.Clear();
      return orvanta::Error{"recognition failed"};
    }
    std::vector<RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> line(api_.GetIterator());
    if (line) {
      do {
        std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (!line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
          continue;
        lines.push_back({trimmed(text.get()), {left, top, right - left, bottom - top}});
      } while (line->Next(tesseract::RIL_TEXTLINE));
    }
    api_.Clear();
    return lines;
  }

 private:
  tesseract::TessBaseAPI api_;
  bool initialised_ = false;
};

}  // namespace

std::shared_ptr<TextRecognizer> makeTesseractTextRecognizer() {
  return std::make_shared<TesseractTextRecognizer>();
}

}  // namespace platform
