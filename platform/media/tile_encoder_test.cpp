#include "platform/media/tile_encoder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace platform {
namespace {

// A picture of coloured blocks, so a misplaced tile decodes to the wrong colours.
Image pattern(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.pixel(x, y);
      p[0] = static_cast<uint8_t>((x / 64) * 40);
      p[1] = static_cast<uint8_t>((y / 64) * 40);
      p[2] = static_cast<uint8_t>(((x / 64 + y / 64) % 2) * 200);
      p[3] = 0xff;
    }
  }
  return image;
}

Image decode(const std::vector<uint8_t>& jpeg) {
  tjhandle handle = tjInitDecompress();
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  Image out;
  if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) ==
      0) {
    out = Image(width, height);
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), out.rgba.data(), width, width * 4, height, TJPF_RGBA,
                      0) != 0)
      out = Image();
  }
  tjDestroy(handle);
  return out;
}

// Mean absolute difference per channel between a decoded tile and the frame's pixels under it.
double meanError(const Image& frame, const TileBox& tile) {
  Image decoded = decode(tile.jpegData);
  EXPECT_EQ(decoded.width, tile.width);
  EXPECT_EQ(decoded.height, tile.height);
  if (decoded.width != tile.width || decoded.height != tile.height)
    return 255;
  double sum = 0;
  for (int y = 0; y < tile.height; ++y) {
    for (int x = 0; x < tile.width; ++x) {
      for (int c = 0; c < 3; ++c)
        sum += std::abs(int(decoded.pixel(x, y)[c]) - int(frame.pixel(tile.x + x, tile.y + y)[c]));
    }
  }
  return sum / (tile.width * tile.height * 3.0);
}

TEST(TileEncoderTest, FirstFrameGivesEveryTileOfTheGridCutAtTheEdges) {
  TileEncoder encoder;
  Image frame = pattern(600, 300);
  auto tiles = encoder.encode(frame);
  // 600 = 256 + 256 + 88, 300 = 256 + 44.
  ASSERT_EQ(tiles.size(), 6u);
  std::set<std::pair<int, int>> cells;
  for (const auto& tile : tiles) {
    cells.insert({tile.gridX, tile.gridY});
    EXPECT_EQ(tile.x, tile.gridX * 256);
    EXPECT_EQ(tile.y, tile.gridY * 256);
    EXPECT_EQ(tile.width, tile.gridX == 2 ? 88 : 256);
    EXPECT_EQ(tile.height, tile.gridY == 1 ? 44 : 256);
    EXPECT_LT(meanError(frame, tile), 6.0) << "tile " << tile.gridX << "x" << tile.gridY;
  }
  EXPECT_EQ(cells.size(), 6u);
}

TEST(TileEncoderTest, OnlyChangedTilesFollowAndResetOrResizeGivesAllAgain) {
  struct Step {
    const char* what;
    std::function<void(Image&, TileEncoder&)> change;
    std::set<std::pair<int, int>> expected;  // empty with `all` = every tile
    bool all;
  };
  const std::vector<Step> steps = {
      {"unchanged", [](Image&, TileEncoder&) {}, {}, false},
      {"one pixel in tile 1x0", [](Image& f, TileEncoder&) { f.pixel(300, 10)[0] ^= 0xff; }, {{1, 0}}, false},
      {"pixels on a tile corner",
       [](Image& f, TileEncoder&) {
         f.pixel(255, 255)[1] ^= 0xff;
         f.pixel(256, 256)[1] ^= 0xff;
       },
       {{0, 0}, {1, 1}},
       false},
      {"alpha only", [](Image& f, TileEncoder&) { f.pixel(599, 299)[3] = 0; }, {{2, 1}}, false},
      {"reset", [](Image&, TileEncoder& e) { e.reset(); }, {}, true},
      {"new size", [](Image& f, TileEncoder&) { f = pattern(512, 256); }, {}, true},
  };
  TileEncoder encoder;
  Image frame = pattern(600, 300);
  encoder.encode(frame);
  for (const auto& step : steps) {
    step.change(frame, encoder);
    auto tiles = encoder.encode(frame);
    std::set<std::pair<int, int>> cells;
    for (const auto& tile : tiles)
      cells.insert({tile.gridX, tile.gridY});
    if (step.all) {
      const int columns = (frame.width + 255) / 256;
      const int rows = (frame.height + 255) / 256;
      EXPECT_EQ(tiles.size(), static_cast<size_t>(columns * rows)) << step.what;
    } else {
      EXPECT_EQ(cells, step.expected) << step.what;
    }
  }
}

// Tiles encoded on several threads come out as on one: same cells in rows top to bottom, same bytes, and the
// stored frame each thread updated gives the same next difference.
TEST(TileEncoderTest, ThreadsGiveTheSameTilesInTheSameOrderAsOne) {
  TileEncoder alone(64, 80, 0);
  TileEncoder pooled(64, 80, 3);
  Image frame = pattern(600, 300);
  for (int round = 0; round < 3; ++round) {
    auto expected = alone.encode(frame);
    auto tiles = pooled.encode(frame);
    ASSERT_EQ(tiles.size(), expected.size()) << round;
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(std::make_pair(tiles[i].gridX, tiles[i].gridY),
                std::make_pair(expected[i].gridX, expected[i].gridY));
      EXPECT_EQ(tiles[i].jpegData, expected[i].jpegData) << round << " tile " << i;
    }
    for (size_t i = 1; i < tiles.size(); ++i) {
      EXPECT_LT(std::make_pair(tiles[i - 1].gridY, tiles[i - 1].gridX),
                std::make_pair(tiles[i].gridY, tiles[i].gridX));
    }
    // Next round: a scattered handful of changed cells.
    for (int x = 10; x < 600; x += 130)
      frame.pixel(x, (x * 7) % 300)[2] ^= 0x55;
  }
}

// Told where the frame changed, the encoder looks only at the cells touched there; where every tile is due
// (first frame, reset, new size) it gives every tile whatever it was told.
TEST(TileEncoderTest, ChangedAreasLimitTheComparisonExceptWhereEveryTileIsDue) {
  TileEncoder encoder(256, 80, 2);
  Image frame = pattern(600, 300);
  const std::vector<Rect> nothing;
  EXPECT_TRUE(encoder.needsEveryTile(600, 300));
  EXPECT_EQ(encoder.encode(frame, nothing).size(), 6u) << "first frame";
  EXPECT_FALSE(encoder.needsEveryTile(600, 300));

  auto cells = [](const std::vector<TileBox>& tiles) {
    std::set<std::pair<int, int>> result;
    for (const auto& tile : tiles)
      result.insert({tile.gridX, tile.gridY});
    return result;
  };
  frame.pixel(300, 10)[0] ^= 0xff;  // cell 1x0
  frame.pixel(10, 280)[0] ^= 0xff;  // cell 0x1
  const std::vector<Rect> around{{290, 5, 20, 20}};
  EXPECT_EQ(cells(encoder.encode(frame, around)), (std::set<std::pair<int, int>>{{1, 0}}));
  // A touched cell whose pixels are the same is not sent.
  const std::vector<Rect> unchanged{{512, 256, 10, 10}};
  EXPECT_TRUE(encoder.encode(frame, unchanged).empty());
  // The change outside what was said is still found by a plain comparison.
  EXPECT_EQ(cells(encoder.encode(frame)), (std::set<std::pair<int, int>>{{0, 1}}));

  encoder.reset();
  EXPECT_EQ(encoder.encode(frame, nothing).size(), 6u) << "after reset";
  Image bigger = pattern(800, 300);
  EXPECT_EQ(encoder.encode(bigger, nothing).size(), 8u) << "new size";
}

// Taken, a frame's tiles no longer depend on the caller's picture: the next capture may overwrite it while
// they are compressed. Tiles taken twice before one compression come out once each, with the later pixels.
TEST(TileEncoderTest, TakenTilesAreCompressedFromTheEncodersOwnCopy) {
  for (int threads : {0, 3}) {
    TileEncoder encoder(256, 80, threads);
    const Image first = pattern(600, 300);
    Image frame = first;
    encoder.take(frame);
    frame = pattern(600, 300);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 600; ++x)
        frame.pixel(x, y)[2] ^= 0xff;  // the next picture, read into the same buffer
    const auto tiles = encoder.compressTaken();
    ASSERT_EQ(tiles.size(), 6u) << threads;
    for (const auto& tile : tiles)
      EXPECT_LT(meanError(first, tile), 6.0) << threads << " tile " << tile.gridX << "x" << tile.gridY;
    EXPECT_TRUE(encoder.compressTaken().empty()) << threads << ": nothing taken since";

    // Two takes, the second touching a cell of the first again and one more: each cell once, the later
    // picture in the cell both changed.
    Image second = first;
    second.pixel(300, 10)[0] ^= 0xff;  // cell 1x0
    encoder.take(second);
    Image third = second;
    for (int y = 0; y < 256; ++y)
      for (int x = 256; x < 512; ++x)
        third.pixel(x, y)[1] ^= 0xff;  // all of cell 1x0
    third.pixel(10, 280)[0] ^= 0xff;   // cell 0x1
    const std::vector<Rect> changed{{256, 0, 256, 256}, {10, 280, 1, 1}};
    encoder.take(third, changed);
    const Image expected = third;
    for (int y = 0; y < 256; ++y)
      for (int x = 256; x < 512; ++x)
        third.pixel(x, y)[0] ^= 0xff;  // after the take: not in the tiles
    const auto merged = encoder.compressTaken();
    ASSERT_EQ(merged.size(), 2u) << threads;
    EXPECT_EQ(std::make_pair(merged[0].gridX, merged[0].gridY), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(merged[1].gridX, merged[1].gridY), std::make_pair(0, 1));
    for (const auto& tile : merged)
      EXPECT_LT(meanError(expected, tile), 6.0) << threads << " tile " << tile.gridX << "x" << tile.gridY;
  }
}

// Taken over where every tile is due, the frame's pixels become the encoder's and the caller's picture is
// left for a whole new read; where only some tiles are due it is compared and copied, and stays as it was.
TEST(TileEncoderTest, AFrameTakenOverWholeIsNotCopied) {
  TileEncoder encoder(256, 80, 2);
  const Image first = pattern(600, 300);
  Image frame = first;
  const uint8_t* pixels = frame.rgba.data();
  encoder.takeOver(frame);
  EXPECT_NE(frame.rgba.data(), pixels) << "every tile was due: the pixels change hands";
  ASSERT_TRUE(frame.valid());
  EXPECT_EQ(frame.width, 600);
  EXPECT_EQ(frame.height, 300);
  frame = first;  // the caller reads the next frame whole
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      frame.pixel(x, y)[1] ^= 0xff;  // cell 0x0 differs from the first frame
  const auto tiles = encoder.compressTaken();
  ASSERT_EQ(tiles.size(), 6u);
  for (const auto& tile : tiles)
    EXPECT_LT(meanError(first, tile), 6.0) << "tile " << tile.gridX << "x" << tile.gridY;

  const Image second = frame;
  const uint8_t* kept = frame.rgba.data();
  encoder.takeOver(frame, std::vector<Rect>{{0, 0, 600, 300}});
  EXPECT_EQ(frame.rgba.data(), kept);
  EXPECT_EQ(frame, second);
  const auto changed = encoder.compressTaken();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(std::make_pair(changed[0].gridX, changed[0].gridY), std::make_pair(0, 0));
  EXPECT_LT(meanError(second, changed[0]), 6.0);
}

TEST(TileEncoderTest, TilesTouchingCoverEveryCellAnAreaReachesCutToTheFrame) {
  TileEncoder encoder(256, 80, 0);
  const std::vector<Rect> areas{{250, 250, 10, 10}, {-50, -50, 60, 60}, {590, 0, 100, 1}, {700, 700, 5, 5}};
  EXPECT_EQ(
      encoder.tilesTouching(areas, 600, 300),
      (std::vector<Rect>{
          {0, 0, 256, 256}, {256, 0, 256, 256}, {512, 0, 88, 256}, {0, 256, 256, 44}, {256, 256, 256, 44}}));
  EXPECT_TRUE(encoder.tilesTouching(areas, 0, 0).empty());
}

TEST(TileEncoderTest, InvalidFrameGivesNothingAndIsNotRemembered) {
  TileEncoder encoder;
  Image broken(4, 4);
  broken.rgba.resize(3);
  EXPECT_TRUE(encoder.encode(broken).empty());
  EXPECT_EQ(encoder.encode(pattern(64, 64)).size(), 1u);
}

TEST(TileEncoderTest, BgraBytesBecomeRgbaOnlyWhenTheSizeMatches) {
  const std::vector<uint8_t> bgra = {1, 2, 3, 4, 5, 6, 7, 8};
  Image image = imageFromBgra(bgra, 2, 1);
  ASSERT_TRUE(image.valid());
  EXPECT_EQ(image.rgba, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
  EXPECT_FALSE(imageFromBgra(bgra, 3, 1).valid());
  EXPECT_FALSE(imageFromBgra(bgra, 0, 0).valid());
  EXPECT_FALSE(imageFromBgra(bgra, -2, -1).valid());
}

}  // namespace
}  // namespace platform
