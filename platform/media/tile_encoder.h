#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/media/media_framework.h"
#include "platform/media/worker_pool.h"
#include "platform/x11/image.h"

namespace platform {

// Cuts frames into a fixed grid and encodes, as JPEG, the tiles that differ from the previous frame. Tiles on
// the right and bottom edges are cut to the frame. The tiles of a frame are compared and encoded on a few
// threads of the encoder's own (they are independent); the result is the same as on one. Not thread-safe:
// one caller at a time.
class TileEncoder final {
 public:
  static constexpr int kDefaultTileSize = 256;
  static constexpr int kDefaultQuality = 80;
  // Threads beside the caller's; the caller's thread takes its share of the tiles too.
  static int defaultThreads();

  explicit TileEncoder(int tileSize = kDefaultTileSize,
                       int quality = kDefaultQuality,
                       int threads = defaultThreads());
  ~TileEncoder();
  TileEncoder(const TileEncoder&) = delete;
  TileEncoder& operator=(const TileEncoder&) = delete;

  // The tiles of `frame` that changed since the previous call, in rows top to bottom. Every tile of the frame
  // on the first call, after `reset`, and when the frame size changed. An invalid frame gives none and is
  // not remembered.
  std::vector<TileBox> encode(const Image& frame);
  // As `encode`, told that nothing outside `changed` (frame coordinates) can differ from the previous frame:
  // only the tiles these touch are compared. Ignored where every tile is due.
  std::vector<TileBox> encode(const Image& frame, std::span<const Rect> changed);
  // `encode` in two steps, for a caller that reads the next frame while this one's tiles are compressed:
  // `take` compares the frame with the previous one and copies the tiles due into the encoder's own picture,
  // after which the caller may change `frame` again; `compressTaken` then encodes, from that copy, every tile
  // taken since it last ran.
  void take(const Image& frame);
  void take(const Image& frame, std::span<const Rect> changed);
  // As `take`, for a caller that reads each frame into the same picture: where every tile is due, the encoder
  // takes the frame's pixels as they are instead of copying them, and leaves `frame` pixels of the same size
  // that the caller must read whole again (a capturer does, given another picture than it filled).
  void takeOver(Image& frame);
  void takeOver(Image& frame, std::span<const Rect> changed);
  std::vector<TileBox> compressTaken();
  // The next frame gives every tile.
  void reset();
  // Whether the next frame of this size gives every tile (the first frame, after `reset`, after a size
  // change): a caller that knows what changed must then still supply the whole frame.
  bool needsEveryTile(int width, int height) const;
  // The grid cells `changed` touches within a frame of this size, as rectangles cut to the frame, in rows top
  // to bottom.
  std::vector<Rect> tilesTouching(std::span<const Rect> changed, int width, int height) const;

  int tileSize() const { return tileSize_; }

 private:
  struct Job {
    int x, y, width, height, gridX, gridY;
  };
  std::vector<Job> gridJobs(int width, int height) const;
  // The jobs of the grid cells `changed` touches.
  std::vector<Job> changedJobs(std::span<const Rect> changed, int width, int height) const;
  // Copies the job's tile of `frame` into `previous_`; tiles never overlap, so threads may keep theirs at once.
  void keepTile(const Image& frame, const Job& job);
  std::vector<TileBox> encodeJobs(const Image& frame, std::vector<Job> jobs, bool every);
  void takeJobs(const Image& frame, const std::vector<Job>& jobs, bool every);
  bool tileChanged(const Image& frame, int x, int y, int width, int height) const;
  bool compress(int participant,
                const Image& frame,
                int x,
                int y,
                int width,
                int height,
                std::vector<uint8_t>& out);

  int tileSize_;
  int quality_;
  // One compressor per participant of the pool (the caller's first), each with an output buffer of its own
  // that holds the largest JPEG of a tile, which the compressor writes into without growing it.
  std::vector<void*> handles_;
  std::vector<unsigned char*> outputs_;
  unsigned long outputSize_ = 0;
  // The last frame as far as it was taken; the tiles are compressed from it.
  Image previous_;
  // The grid cells of `previous_` taken and not yet compressed, in rows.
  std::vector<char> due_;
  int dueColumns_ = 0;
  bool everyTile_ = true;
  std::unique_ptr<WorkerPool> pool_;
};

// A picture of 4 bytes a pixel in memory order blue, green, red, alpha (rows of 4 x width bytes) as an
// Image; an empty Image when the bytes do not hold width x height pixels.
Image imageFromBgra(std::span<const uint8_t> bgra, int width, int height);

}  // namespace platform
