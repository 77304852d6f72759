#include "client/logging/applogger/log_record_batch.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace orvanta {

LogBlockPool::Block LogBlockPool::take(std::size_t size) {
  if (size <= kBlockSize) {
    std::lock_guard lock(mutex_);
    if (free_.size() <= kKeptBlocks)
      refillWanted_.store(true, std::memory_order_relaxed);
    if (!free_.empty()) {
      Block block = std::move(free_.back());
      free_.pop_back();
      return block;
    }
  }
  return map(size);
}

void LogBlockPool::prepare() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (free_.size() >= kKeptBlocks)
        return;
    }
    // Mapped outside the lock: a caller may take a ready block meanwhile.
    Block block = map(kBlockSize);
    if (!block.data)
      return;
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(block));
  }
}

LogBlockPool::Block LogBlockPool::map(std::size_t size) {
  // Whole huge pages where the kernel offers them: filling a block then costs one fault per block.
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  const std::size_t capacity =
      size <= kBlockSize ? kBlockSize : (size + kHugePage - 1) / kHugePage * kHugePage;
  void* data =
      ::mmap(nullptr, capacity + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED)
    return Block{};
  // Aligned to a huge page inside the mapping; the unused ends are given back.
  auto* start = static_cast<char*>(data);
  auto* aligned =
      reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
  if (aligned != start)
    ::munmap(start, static_cast<std::size_t>(aligned - start));
  const std::size_t tail = static_cast<std::size_t>(start + capacity + kHugePage - (aligned + capacity));
  if (tail > 0)
    ::munmap(aligned + capacity, tail);
  ::madvise(aligned, capacity, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  // Pages in place in one call, also where no huge page is to be had (older kernels fault them in as used).
  ::madvise(aligned, capacity, MADV_POPULATE_WRITE);
#endif
  return Block{std::unique_ptr<char, Unmap>(aligned, Unmap{capacity}), capacity, 0};
}

void LogBlockPool::Unmap::operator()(char* data) const {
  ::munmap(data, size);
}

void LogBlockPool::give(std::vector<Block> blocks) {
  std::lock_guard lock(mutex_);
  for (auto& block : blocks) {
    // Blocks made for one outsized record are not kept.
    if (free_.size() >= kKeptBlocks || block.capacity != kBlockSize)
      continue;
    block.used = 0;
    free_.push_back(std::move(block));
  }
}

LogRecordBatch::LogRecordBatch(std::vector<LogBlockPool::Block> blocks,
                               std::size_t count,
                               std::shared_ptr<LogBlockPool> pool)
    : blocks_(std::move(blocks)), count_(count), pool_(std::move(pool)) {}

LogRecordBatch::~LogRecordBatch() {
  if (pool_)
    pool_->give(std::move(blocks_));
}

std::vector<LogEntry> LogRecordBatch::entries(LoggerVerbosity level) const {
  std::vector<LogEntry> result;
  result.reserve(count_);
  forEach([&](const LogRecordView& record) {
    if (admits(level, record.verbosity))
      result.push_back(record.toEntry());
  });
  return result;
}

void LogRecordWriter::append(LogTimestamp timestamp,
                             std::string_view component,
                             LoggerVerbosity verbosity,
                             std::string_view message) {
  const std::size_t size = logRecordSize(component.size(), message.size());
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
    LogBlockPool::Block block = pool_->take(size);
    if (!block.data)
      return;  // out of memory: the record is lost rather than the process
    blocks_.push_back(std::move(block));
  }
  LogBlockPool::Block& block = blocks_.back();
  char* at = block.data.get() + block.used;
  const LogRecordHeader header{timestamp.time_since_epoch().count(), static_cast<int>(verbosity),
                               static_cast<unsigned>(component.size()), message.size()};
  std::memcpy(at, &header, sizeof(header));
  // An empty view may hold no pointer at all, which memcpy must not be given.
  if (!component.empty())
    std::memcpy(at + sizeof(header), component.data(), component.size());
  if (!message.empty())
    std::memcpy(at + sizeof(header) + component.size(), message.data(), message.size());
  block.used += size;
  ++count_;
}

std::shared_ptr<const LogRecordBatch> LogRecordWriter::take() {
  auto batch = std::make_shared<const LogRecordBatch>(std::move(blocks_), count_, pool_);
  blocks_.clear();
  count_ = 0;
  return batch;
}

}  // namespace orvanta
