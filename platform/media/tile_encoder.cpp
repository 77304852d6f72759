#include "platform/media/tile_encoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "base/log/log.h"

namespace platform {

namespace {
constexpr std::string_view kTileEncoderComponent = "Media Tiles";

// Runs `work` on each of `count` jobs, on the pool's threads when there is a pool, and gives the tiles the jobs
// produced (`produced[i]` set beside `results[i]`), in the jobs' order.
std::vector<TileBox> runJobs(WorkerPool* pool,
                             std::size_t count,
                             const WorkerPool::Work& work,
                             std::vector<TileBox>& results,
                             const std::vector<char>& produced) {
  if (pool)
    pool->run(count, work);
  else
    for (std::size_t i = 0; i < count; ++i)
      work(i, 0);
  std::vector<TileBox> tiles;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (produced[i])
      tiles.push_back(std::move(results[i]));
  }
  return tiles;
}
}  // namespace

int TileEncoder::defaultThreads() {
  // A small pool: a frame has a few dozen to a few hundred tiles, and the machine has other work.
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp<unsigned>(cores > 1 ? cores - 1 : 0, 0, 3));
}

TileEncoder::TileEncoder(int tileSize, int quality, int threads)
    : tileSize_(std::max(16, tileSize)), quality_(std::clamp(quality, 1, 100)) {
  threads = std::clamp(threads, 0, 16);
  for (int i = 0; i <= threads; ++i) {
    void* handle = tjInitCompress();
    if (handle == nullptr) {
      log(LogLevel::error, kTileEncoderComponent, "Cannot create a JPEG compressor");
      break;
    }
    handles_.push_back(handle);
  }
  // A tile's JPEG never exceeds this (the library's own bound), so a buffer of it is never grown; without
  // one a compressor starts from an empty buffer and grows it for every tile.
  const unsigned long bound = tjBufSize(tileSize_, tileSize_, TJSAMP_420);
  if (bound != static_cast<unsigned long>(-1)) {
    for (std::size_t i = 0; i < handles_.size(); ++i) {
      unsigned char* output = tjAlloc(static_cast<int>(bound));
      if (output == nullptr) {
        for (unsigned char* allocated : outputs_)
          tjFree(allocated);
        outputs_.clear();
        break;
      }
      outputs_.push_back(output);
    }
    if (!outputs_.empty())
      outputSize_ = bound;
  }
  if (handles_.size() > 1)
    pool_ = std::make_unique<WorkerPool>(static_cast<int>(handles_.size()) - 1);
}

TileEncoder::~TileEncoder() {
  pool_.reset();
  for (void* handle : handles_)
    tjDestroy(static_cast<tjhandle>(handle));
  for (unsigned char* output : outputs_)
    tjFree(output);
}

void TileEncoder::reset() {
  everyTile_ = true;
}

bool TileEncoder::needsEveryTile(int width, int height) const {
  return everyTile_ || previous_.width != width || previous_.height != height;
}

bool TileEncoder::tileChanged(const Image& frame, int x, int y, int width, int height) const {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int row = y; row < y + height; ++row) {
    if (std::memcmp(frame.pixel(x, row), previous_.pixel(x, row), rowBytes) != 0)
      return true;
  }
  return false;
}

bool TileEncoder::compress(int participant,
                           const Image& frame,
                           int x,
                           int y,
                           int width,
                           int height,
                           std::vector<uint8_t>& out) {
  auto* handle = static_cast<tjhandle>(handles_[static_cast<size_t>(participant)]);
  const bool ownOutput = !outputs_.empty();
  unsigned char* jpeg = ownOutput ? outputs_[static_cast<size_t>(participant)] : nullptr;
  unsigned long size = ownOutput ? outputSize_ : 0;
  int result = tjCompress2(handle, frame.pixel(x, y), width, frame.width * 4, height, TJPF_RGBA, &jpeg, &size,
                           TJSAMP_420, quality_, TJFLAG_FASTDCT | (ownOutput ? TJFLAG_NOREALLOC : 0));
  if (result != 0) {
    log(LogLevel::error, kTileEncoderComponent,
        std::string("JPEG compression failed: ") + tjGetErrorStr2(handle));
    if (!ownOutput)
      tjFree(jpeg);
    return false;
  }
  out.assign(jpeg, jpeg + size);
  if (!ownOutput)
    tjFree(jpeg);
  return true;
}

std::vector<Rect> TileEncoder::tilesTouching(std::span<const Rect> changed, int width, int height) const {
  std::vector<Rect> tiles;
  if (width <= 0 || height <= 0)
    return tiles;
  const int columns = (width + tileSize_ - 1) / tileSize_;
  const int rows = (height + tileSize_ - 1) / tileSize_;
  std::vector<char> touched(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  const Rect frame{0, 0, width, height};
  for (const Rect& rect : changed) {
    const Rect part = rect.intersected(frame);
    if (part.isEmpty())
      continue;
    for (int row = part.y / tileSize_; row <= (part.y + part.height - 1) / tileSize_; ++row) {
      for (int column = part.x / tileSize_; column <= (part.x + part.width - 1) / tileSize_; ++column)
        touched[static_cast<size_t>(row) * columns + column] = 1;
    }
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (!touched[static_cast<size_t>(row) * columns + column])
        continue;
      const int x = column * tileSize_;
      const int y = row * tileSize_;
      tiles.push_back(Rect{x, y, std::min(tileSize_, width - x), std::min(tileSize_, height - y)});
    }
  }
  return tiles;
}

std::vector<TileBox> TileEncoder::encode(const Image& frame) {
  if (!frame.valid())
    return {};
  return encodeJobs(frame, gridJobs(frame.width, frame.height), needsEveryTile(frame.width, frame.height));
}

std::vector<TileBox> TileEncoder::encode(const Image& frame, std::span<const Rect> changed) {
  if (!frame.valid())
    return {};
  if (needsEveryTile(frame.width, frame.height))
    return encode(frame);
  return encodeJobs(frame, changedJobs(changed, frame.width, frame.height), false);
}

std::vector<TileBox> TileEncoder::encodeJobs(const Image& frame, std::vector<Job> jobs, bool every) {
  if (every && (previous_.width != frame.width || previous_.height != frame.height || !previous_.valid()))
    previous_ = Image(frame.width, frame.height);
  std::vector<TileBox> results(jobs.size());
  std::vector<char> produced(jobs.size(), 0);
  auto work = [&](size_t item, int participant) {
    const Job& job = jobs[item];
    if (!every && !tileChanged(frame, job.x, job.y, job.width, job.height))
      return;
    TileBox& tile = results[item];
    tile = TileBox{job.x, job.y, job.width, job.height, job.gridX, job.gridY, {}};
    produced[item] =
        !handles_.empty() && compress(participant, frame, job.x, job.y, job.width, job.height, tile.jpegData);
    // Each tile keeps its own part of the stored frame: tiles never overlap, so no two threads write the
    // same bytes. Copied right after its compression, the tile is still in the cache.
    keepTile(frame, job);
  };
  std::vector<TileBox> tiles = runJobs(pool_.get(), jobs.size(), work, results, produced);
  everyTile_ = false;
  return tiles;
}

std::vector<TileEncoder::Job> TileEncoder::changedJobs(std::span<const Rect> changed,
                                                       int width,
                                                       int height) const {
  std::vector<Job> jobs;
  for (const Rect& tile : tilesTouching(changed, width, height))
    jobs.push_back(Job{tile.x, tile.y, tile.width, tile.height, tile.x / tileSize_, tile.y / tileSize_});
  return jobs;
}

void TileEncoder::keepTile(const Image& frame, const Job& job) {
  for (int row = job.y; row < job.y + job.height; ++row)
    std::memcpy(previous_.pixel(job.x, row), frame.pixel(job.x, row), static_cast<size_t>(job.width) * 4);
}

std::vector<TileEncoder::Job> TileEncoder::gridJobs(int width, int height) const {
  std::vector<Job> jobs;
  for (int y = 0, gridY = 0; y < height; y += tileSize_, ++gridY) {
    for (int x = 0, gridX = 0; x < width; x += tileSize_, ++gridX)
      jobs.push_back(
          Job{x, y, std::min(tileSize_, width - x), std::min(tileSize_, height - y), gridX, gridY});
  }
  return jobs;
}

void TileEncoder::take(const Image& frame) {
  if (!frame.valid())
    return;
  takeJobs(frame, gridJobs(frame.width, frame.height), needsEveryTile(frame.width, frame.height));
}

void TileEncoder::takeOver(Image& frame) {
  if (!frame.valid())
    return;
  if (!needsEveryTile(frame.width, frame.height)) {
    take(frame);
    return;
  }
  if (previous_.width != frame.width || previous_.height != frame.height || !previous_.valid())
    previous_ = Image(frame.width, frame.height);
  std::swap(previous_.rgba, frame.rgba);
  dueColumns_ = (frame.width + tileSize_ - 1) / tileSize_;
  due_.assign(
      static_cast<size_t>(dueColumns_) * static_cast<size_t>((frame.height + tileSize_ - 1) / tileSize_), 1);
  everyTile_ = false;
}

void TileEncoder::takeOver(Image& frame, std::span<const Rect> changed) {
  if (frame.valid() && needsEveryTile(frame.width, frame.height))
    takeOver(frame);
  else
    take(frame, changed);
}

void TileEncoder::take(const Image& frame, std::span<const Rect> changed) {
  if (!frame.valid())
    return;
  if (needsEveryTile(frame.width, frame.height)) {
    take(frame);
    return;
  }
  takeJobs(frame, changedJobs(changed, frame.width, frame.height), false);
}

void TileEncoder::takeJobs(const Image& frame, const std::vector<Job>& jobs, bool every) {
  const int columns = (frame.width + tileSize_ - 1) / tileSize_;
  const size_t cells =
      static_cast<size_t>(columns) * static_cast<size_t>((frame.height + tileSize_ - 1) / tileSize_);
  if (every && (previous_.width != frame.width || previous_.height != frame.height || !previous_.valid())) {
    previous_ = Image(frame.width, frame.height);
    // Tiles of another size still waiting are all due again anyway.
    due_.assign(cells, 0);
  }
  if (due_.size() != cells)
    due_.assign(cells, 0);
  dueColumns_ = columns;
  auto work = [&](size_t item, int /*participant*/) {
    const Job& job = jobs[item];
    if (!every && !tileChanged(frame, job.x, job.y, job.width, job.height))
      return;
    // Each tile keeps its own part of the stored frame and its own flag: tiles never overlap, so no two
    // threads write the same bytes.
    keepTile(frame, job);
    due_[static_cast<size_t>(job.gridY) * static_cast<size_t>(columns) + static_cast<size_t>(job.gridX)] = 1;
  };
  if (pool_)
    pool_->run(jobs.size(), work);
  else
    for (size_t i = 0; i < jobs.size(); ++i)
      work(i, 0);
  everyTile_ = false;
}

std::vector<TileBox> TileEncoder::compressTaken() {
  std::vector<Job> jobs;
  if (dueColumns_ > 0) {
    for (size_t cell = 0; cell < due_.size(); ++cell) {
      if (!due_[cell])
        continue;
      due_[cell] = 0;
      const int gridX = static_cast<int>(cell % static_cast<size_t>(dueColumns_));
      const int gridY = static_cast<int>(cell / static_cast<size_t>(dueColumns_));
      const int x = gridX * tileSize_;
      const int y = gridY * tileSize_;
      jobs.push_back(Job{x, y, std::min(tileSize_, previous_.width - x),
                         std::min(tileSize_, previous_.height - y), gridX, gridY});
    }
  }
  std::vector<TileBox> results(jobs.size());
  std::vector<char> produced(jobs.size(), 0);
  auto work = [&](size_t item, int participant) {
    const Job& job = jobs[item];
    TileBox& tile = results[item];
    tile = TileBox{job.x, job.y, job.width, job.height, job.gridX, job.gridY, {}};
    produced[item] = !handles_.empty() &&
                     compress(participant, previous_, job.x, job.y, job.width, job.height, tile.jpegData);
  };
  return runJobs(pool_.get(), jobs.size(), work, results, produced);
}

Image imageFromBgra(std::span<const uint8_t> bgra, int width, int height) {
  if (width <= 0 || height <= 0 ||
      bgra.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return Image();
  }
  Image image(width, height);
  for (size_t i = 0; i < bgra.size(); i += 4) {
    image.rgba[i] = bgra[i + 2];
    image.rgba[i + 1] = bgra[i + 1];
    image.rgba[i + 2] = bgra[i];
    image.rgba[i + 3] = bgra[i + 3];
  }
  return image;
}

}  // namespace platform
