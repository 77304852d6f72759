#include "client/collaboration/path_data.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "client/collaboration/annotation_colors.h"
#include "client/collaboration/whiteboard_canvas.h"

namespace orvanta {

void PrintTo(const PathElement& element, std::ostream* out) {
  static const char* names[] = {"M", "L", "Q", "C", "Z"};
  *out << names[static_cast<int>(element.kind)];
  for (const auto& p : element.points)
    *out << " (" << p.x << "," << p.y << ")";
}

namespace {

using ElementKind = PathElement::Kind;

PathElement M(double x, double y) {
  return {ElementKind::moveTo, {{x, y}}};
}
PathElement L(double x, double y) {
  return {ElementKind::lineTo, {{x, y}}};
}
PathElement C(PathPoint a, PathPoint b, PathPoint to) {
  return {ElementKind::cubicTo, {a, b, to}};
}
PathElement Q(PathPoint c, PathPoint to) {
  return {ElementKind::quadTo, {c, to}};
}
PathElement Z() {
  return {ElementKind::close, {}};
}

TEST(PathDataTest, TheTokenizerSplitsLettersAndNumbersAndSkipsEverythingElse) {
  struct Row {
    const char* text;
    std::vector<std::string_view> tokens;
  };
  const std::vector<Row> rows = {
      {"M10,20L30-5", {"M", "10", "20", "L", "30", "-5"}},
      {"1.5.5", {"1.5", ".5"}},
      {"2e3", {"2e3"}},
      {"2e", {"2", "e"}},
      {"10. +-3 -.5E-2", {"10", "-3", "-.5E-2"}},
      {" ,,\t ", {}},
      {"\xd9\xa3 M", {"M"}},  // a digit of another script is no digit here
  };
  for (const auto& row : rows)
    EXPECT_EQ(tokenizePathData(row.text), row.tokens) << row.text;
}

TEST(PathDataTest, CommandsDrawAsTheLanguageSays) {
  struct Row {
    const char* text;
    std::vector<PathElement> elements;
  };
  const std::vector<Row> rows = {
      {"M 0 0 L 10 0 L 10 10 Z", {M(0, 0), L(10, 0), L(10, 10), Z()}},
      {"m 5 5 10 0 0 10", {M(5, 5), L(15, 5), L(15, 15)}},
      {"M 1 2 h 5 v 5", {M(1, 2), L(6, 2), L(6, 7)}},
      {"M 1 2 H 5 V 9", {M(1, 2), L(5, 2), L(5, 9)}},
      {"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0",
       {M(0, 0), C({0, 10}, {10, 10}, {10, 0}), C({10, -10}, {20, -10}, {20, 0})}},
      {"M 0 0 Q 5 10 10 0 S 15 -10 20 0", {M(0, 0), Q({5, 10}, {10, 0}), C({10, 0}, {15, -10}, {20, 0})}},
      {"M 0 0 Q 5 10 10 0 T 20 0", {M(0, 0), Q({5, 10}, {10, 0}), Q({15, -10}, {20, 0})}},
      {"M 0 0 C 0 10 10 10 10 0 T 20 0", {M(0, 0), C({0, 10}, {10, 10}, {10, 0}), Q({10, 0}, {20, 0})}},
      {"m 1 1 c 1 1 2 2 3 3 s 1 1 2 2", {M(1, 1), C({2, 2}, {3, 3}, {4, 4}), C({5, 5}, {5, 5}, {6, 6})}},
      {"m 1 1 q 1 1 2 2 t 2 2", {M(1, 1), Q({2, 2}, {3, 3}), Q({4, 4}, {5, 5})}},
      {"M 0 0 L 10 M 20 20 L 30 30", {M(0, 0), M(20, 20), L(30, 30)}},
      {"M 1 1 L 5 5 z l 1 1", {M(1, 1), L(5, 5), Z(), L(2, 2)}},
      // A line clears the remembered control point, so S starts at the current point.
      {"M 0 0 C 1 1 2 2 3 3 L 4 4 S 5 5 6 6",
       {M(0, 0), C({1, 1}, {2, 2}, {3, 3}), L(4, 4), C({4, 4}, {5, 5}, {6, 6})}},
      // An incomplete curve keeps the remembered point for the next S.
      {"M 0 0 C 1 1 2 2 3 3 S 1 S 5 5 6 6", {M(0, 0), C({1, 1}, {2, 2}, {3, 3}), C({4, 4}, {5, 5}, {6, 6})}},
      {"L 5 5", {L(5, 5)}},
      {"5 5 M 1 1", {}},
      {"A 1 2 3 M 4 4", {M(4, 4)}},
  };
  for (const auto& row : rows) {
    auto path = parsePathData(row.text);
    ASSERT_TRUE(path) << row.text;
    EXPECT_EQ(path->elements, row.elements) << row.text;
  }
  EXPECT_EQ(parsePathData(" , ,"), std::nullopt);
  EXPECT_EQ(parsePathData(""), std::nullopt);
}

TEST(PathDataTest, TokensNoCommandCanUseAreSkippedSoTheParseNeverStalls) {
  struct Row {
    const char* text;
    std::vector<PathElement> elements;
  };
  const std::vector<Row> rows = {
      {"M 0 0 Z 5 5 L 1 1", {M(0, 0), Z(), L(1, 1)}},
      {"M 0 0 X 1 2 3 L 4 4", {M(0, 0), L(4, 4)}},
      {"M 0 0 L 1e999 5 L 2 2", {M(0, 0), L(2, 2)}},
      {"M 0 0 z z z 1", {M(0, 0), Z(), Z(), Z()}},
  };
  for (const auto& row : rows) {
    auto path = parsePathData(row.text);
    ASSERT_TRUE(path) << row.text;
    EXPECT_EQ(path->elements, row.elements) << row.text;
  }
}

Path box(double x, double y, double w, double h) {
  return Path{{M(x, y), L(x + w, y + h)}};
}

TEST(PathDataTest, APathOutsideTheDisplaysOwnSizeIsMovedByItsOrigin) {
  const PathRect right{1440, 0, 1920, 1080};
  EXPECT_EQ(translatedIntoDisplay(box(2000, 100, 200, 200), right).boundingBox(),
            (PathRect{560, 100, 200, 200}));
  EXPECT_EQ(translatedIntoDisplay(box(60, 100, 200, 200), right).boundingBox(),
            (PathRect{60, 100, 200, 200}));
  EXPECT_EQ(translatedIntoDisplay(box(2000, 100, 200, 200), PathRect{0, 0, 1920, 1080}).boundingBox(),
            (PathRect{2000, 100, 200, 200}));
  EXPECT_EQ(translatedIntoDisplay(box(2000, 100, 200, 200), std::nullopt).boundingBox(),
            (PathRect{2000, 100, 200, 200}));
  // Control points count for the box.
  const Path curve{{M(10, 10), Q({10, -5}, {20, 20})}};
  EXPECT_EQ(translatedIntoDisplay(curve, right).boundingBox(), (PathRect{-1430, -5, 10, 25}));
}

TEST(AnnotationColorsTest, NamesAndHexColoursReadAndEverythingElseGivesNone) {
  DefaultAnnotationPalette palette;
  struct Row {
    std::optional<std::string_view> text;
    std::optional<AnnotationColor> color;
  };
  const std::vector<Row> rows = {
      {" Grey ", palette.gray()},
      {"GRAY", palette.gray()},
      {"red", AnnotationColor{1, 0, 0, 1}},
      {"green", AnnotationColor{0, 128 / 255.0, 0, 1}},
      {"#FFF", std::nullopt},
      {"#GG0000", std::nullopt},
      {"00ff80", AnnotationColor{0, 1, 128 / 255.0, 1}},
      {"##00ff80", std::nullopt},
      {"transparent", AnnotationColor{0, 0, 0, 0, true}},
      {"\n", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(colorFromNameOrHex(row.text, palette), row.color) << (row.text ? *row.text : "(none)");
  EXPECT_EQ(AnnotationColor({0, 0, 0, 0, true}).withAlpha(0.7).alpha, 0);
}

WhiteboardShapeMessage shape(std::string id, std::optional<std::string> path) {
  WhiteboardShapeMessage message;
  message.id = std::move(id);
  message.path = std::move(path);
  message.strokeWidth = 0.4;
  message.strokeOpacity = 0.5;
  message.fillOpacity = 0.25;
  return message;
}

TEST(WhiteboardCanvasTest, OneLayerPerShapeWithItsWidthAndColoursAndUpdatesInPlace) {
  DefaultAnnotationPalette palette;
  WhiteboardCanvas canvas(palette);
  canvas.setDisplayFrame(PathRect{1440, 0, 1920, 1080});

  auto first = shape("s1", "M 2000 100 L 2200 300");
  first.strokeColor = "#GG0000";
  first.fill = true;
  first.fillColor = "blue";
  ASSERT_TRUE(canvas.addShape(first));
  ASSERT_TRUE(canvas.addShape(shape("s2", "M 0 0 L 5 5")));
  EXPECT_FALSE(canvas.addShape(shape("s3", std::nullopt)));
  EXPECT_FALSE(canvas.addShape(shape("s1", " , ")));

  const auto* layer = canvas.layer("s1");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->path.boundingBox(), (PathRect{560, 100, 200, 200}));
  EXPECT_EQ(layer->lineWidth, 1.0);
  EXPECT_EQ(layer->stroke, palette.red().withAlpha(0.5));
  EXPECT_EQ(layer->fill, (AnnotationColor{0, 0, 1, 0.25}));

  auto again = shape("s1", "M 1 1 L 2 2");
  again.strokeWidth = 3;
  again.strokeColor = "white";
  ASSERT_TRUE(canvas.addShape(again));
  ASSERT_EQ(canvas.layers().size(), 2u);
  EXPECT_EQ(canvas.layers()[0].id, "s1");  // keeps its place below s2
  EXPECT_EQ(canvas.layers()[0].lineWidth, 3);
  EXPECT_FALSE(canvas.layers()[0].fill);

  EXPECT_TRUE(canvas.removeShape("s1"));
  EXPECT_FALSE(canvas.removeShape("s1"));
  canvas.removeAllShapes();
  EXPECT_TRUE(canvas.layers().empty());
}

}  // namespace
}  // namespace orvanta
