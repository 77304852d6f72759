#include "client/collaboration/whiteboard_canvas.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

WhiteboardShapeMessage shape(const std::string& id) {
  WhiteboardShapeMessage message;
  message.id = id;
  message.strokeWidth = 2;
  message.strokeOpacity = 1;
  message.fillOpacity = 1;
  message.path = "M0 0L10 10";
  return message;
}

TEST(WhiteboardCanvasTest, EndlessNewShapesKeepOnlyTheNewestLayers) {
  DefaultAnnotationPalette palette;
  WhiteboardCanvas canvas(palette);
  const std::size_t total = WhiteboardCanvas::kMaximumLayers + 250;
  for (std::size_t i = 0; i < total; ++i)
    ASSERT_TRUE(canvas.addShape(shape("s" + std::to_string(i))));
  ASSERT_EQ(canvas.layers().size(), WhiteboardCanvas::kMaximumLayers);
  EXPECT_EQ(canvas.layers().front().id, "s250");
  EXPECT_EQ(canvas.layers().back().id, "s" + std::to_string(total - 1));
  // A shape sent again is updated in place and pushes nothing out.
  ASSERT_TRUE(canvas.addShape(shape("s600")));
  EXPECT_EQ(canvas.layers().size(), WhiteboardCanvas::kMaximumLayers);
  EXPECT_EQ(canvas.layers().front().id, "s250");
}

}  // namespace
}  // namespace orvanta
