#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "client/logging/applogger/log_entry.h"

namespace orvanta {

// One record of a batch, pointing into the batch's memory: valid while the batch lives.
struct LogRecordView {
  LogTimestamp timestamp;
  std::string_view component;
  LoggerVerbosity verbosity = LoggerVerbosity::info;
  std::string_view message;

  LogEntry toEntry() const {
    return LogEntry{timestamp, std::string(component), verbosity, std::string(message)};
  }
};

// Blocks of memory the records are written into, kept for reuse once a batch is done with them so that a
// logger in steady use neither allocates nor touches fresh pages for its records.
class LogBlockPool final {
 public:
  static constexpr std::size_t kBlockSize = 2 * 1024 * 1024;
  static constexpr std::size_t kKeptBlocks = 2;

  struct Unmap {
    std::size_t size;
    void operator()(char* data) const;
  };
  // Mapped as whole huge pages: a burst of records then costs one page fault per block instead of one per
  // small page.
  struct Block {
    std::unique_ptr<char, Unmap> data;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };

  // A block of at least `size` bytes, empty; one without memory when none could be mapped. Maps one itself
  // only when none is ready.
  Block take(std::size_t size);
  void give(std::vector<Block> blocks);

  // Maps blocks, pages in place, until `kKeptBlocks` are ready to take: the zeroing of fresh pages then falls
  // on the thread that calls this rather than on a caller of `take`.
  void prepare();
  // Whether a `take` since the last call left fewer than `kKeptBlocks` ready (asked and cleared at once).
  bool takeRefillRequest() {
    // Read first: every log call asks, and a plain read leaves the line shared between the callers' cores.
    return refillWanted_.load(std::memory_order_relaxed) &&
           refillWanted_.exchange(false, std::memory_order_relaxed);
  }

 private:
  static Block map(std::size_t size);

  std::mutex mutex_;
  std::vector<Block> free_;
  std::atomic<bool> refillWanted_{false};
};

// The records logged in one interval, in the order they were logged, packed one after another in a few large
// blocks (no allocation per record). Immutable once handed out, so several outputs may read one batch at the
// same time; its blocks go back to the pool when the last reader lets go.
class LogRecordBatch final {
 public:
  LogRecordBatch(std::vector<LogBlockPool::Block> blocks,
                 std::size_t count,
                 std::shared_ptr<LogBlockPool> pool);
  ~LogRecordBatch();
  LogRecordBatch(const LogRecordBatch&) = delete;
  LogRecordBatch& operator=(const LogRecordBatch&) = delete;

  std::size_t size() const { return count_; }

  // Calls `visit(const LogRecordView&)` for every record in logged order.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (const auto& block : blocks_) {
      std::size_t offset = 0;
      while (offset < block.used)
        offset = read(block, offset, visit);
    }
  }

  // Copies of the records an output set to `level` admits.
  std::vector<LogEntry> entries(LoggerVerbosity level) const;

 private:
  template <typename Visit>
  static std::size_t read(const LogBlockPool::Block& block, std::size_t offset, Visit& visit);

  std::vector<LogBlockPool::Block> blocks_;
  std::size_t count_;
  std::shared_ptr<LogBlockPool> pool_;
};

// Appends records to blocks from the pool; not thread-safe (the logger holds its buffer lock around it).
class LogRecordWriter final {
 public:
  explicit LogRecordWriter(std::shared_ptr<LogBlockPool> pool) : pool_(std::move(pool)) {}

  void append(LogTimestamp timestamp,
              std::string_view component,
              LoggerVerbosity verbosity,
              std::string_view message);
  // Every record appended since the last call, as a batch (an empty one when none was).
  std::shared_ptr<const LogRecordBatch> take();
  // Whether a block has been filled since the last `take` (the records now go into another).
  bool filledABlock() const { return blocks_.size() > 1; }

 private:
  std::shared_ptr<LogBlockPool> pool_;
  std::vector<LogBlockPool::Block> blocks_;
  std::size_t count_ = 0;
};

// The fixed part of a packed record; the component's and the message's bytes follow it, padded to keep the
// next header aligned.
struct LogRecordHeader {
  double seconds;
  int verbosity;
  unsigned componentSize;
  std::size_t messageSize;
};

inline constexpr std::size_t logRecordSize(std::size_t componentSize, std::size_t messageSize) {
  const std::size_t raw = sizeof(LogRecordHeader) + componentSize + messageSize;
  return (raw + alignof(LogRecordHeader) - 1) & ~(alignof(LogRecordHeader) - 1);
}

template <typename Visit>
std::size_t LogRecordBatch::read(const LogBlockPool::Block& block, std::size_t offset, Visit& visit) {
  const char* at = block.data.get() + offset;
  const auto* header = reinterpret_cast<const LogRecordHeader*>(at);
  const char* text = at + sizeof(LogRecordHeader);
  LogRecordView view{LogTimestamp(std::chrono::duration<double>(header->seconds)),
                     std::string_view(text, header->componentSize),
                     static_cast<LoggerVerbosity>(header->verbosity),
                     std::string_view(text + header->componentSize, header->messageSize)};
  visit(static_cast<const LogRecordView&>(view));
  return offset + logRecordSize(header->componentSize, header->messageSize);
}

}  // namespace orvanta
