// Text recognition around a click with the real recogniser (Tesseract and the system's English data) on a
// picture drawn for the test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>

#include "platform/ocr/text_recognizer.h"
#include "recorder/recognition/ov_vision_recognizer.h"

namespace kestrix {
namespace {

// A white frame of 1000 x 400 with "File" and, below it, "Edit" in black, near the left edge.
platform::Image twoWordFrame() {
  QImage picture(1000, 400, QImage::Format_RGBA8888);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    QFont font("DejaVu Sans");
    font.setPixelSize(26);
    painter.setFont(font);
    painter.drawText(QRect(40, 135, 200, 34), Qt::AlignLeft | Qt::AlignVCenter, "File");
    painter.drawText(QRect(40, 190, 200, 34), Qt::AlignLeft | Qt::AlignVCenter, "Edit");
  }
  platform::Image frame(picture.width(), picture.height());
  for (int row = 0; row < picture.height(); ++row)
    std::memcpy(frame.pixel(0, row), picture.constScanLine(row),
                static_cast<std::size_t>(picture.width()) * 4);
  return frame;
}

TEST(RecorderRecognitionTest, TwoWordsAroundAClickGiveTheSuffixOfBothLines) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "recorder_recognition_test";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);

  auto start = std::chrono::steady_clock::now();
  auto now = start;
  OVVisionRecognizer recognizer(platform::makeTesseractTextRecognizer(), [&] { return now; });
  now += std::chrono::seconds(1);
  std::vector<OVTextDetection> texts;
  ScreenPoint clickPoint;
  // The click (from the frame's lower-left corner) lies between the two words, near the left edge.
  const auto frame = twoWordFrame();
  ASSERT_TRUE(recognizer.beginRecognition(frame, 60, 400 - 180,
                                          [&](const auto& lines, const auto&, ScreenPoint point) {
                                            texts = lines;
                                            clickPoint = point;
                                          }));
  EXPECT_EQ(recognizer.recognitionRect(), (ScreenRect{0, 160, 300, 120}));
  EXPECT_EQ(clickPoint, (ScreenPoint{60, 60}));
  EXPECT_EQ(recognizedTextSuffix(texts), "(File. Edit)");
}

}  // namespace
}  // namespace kestrix
