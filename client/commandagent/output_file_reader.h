#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace orvanta {

// Follows a file that a command writes, reading only what was added since the last look. What it keeps is
// bounded: the first and the last `halfCap` bytes, with a marker line between them once more was written, so
// a command that prints without end cannot exhaust memory. When the file at the path is replaced or cut short
// it starts over with the new one.
class OutputFileReader final {
 public:
  static constexpr std::size_t kDefaultHalfCap = 4 * 1024 * 1024;

  explicit OutputFileReader(std::filesystem::path path, std::size_t halfCap = kDefaultHalfCap);

  // Reads what was added; a missing or unreadable file leaves the text as it was.
  void poll();
  // The text kept so far, as UTF-8 (invalid sequences replaced by U+FFFD); made again only after a poll
  // that found new bytes. Valid until the next poll.
  const std::string& text() const;
  // Every byte the command wrote so far, including the ones left out of the text.
  std::size_t totalBytes() const { return total_; }

  const std::filesystem::path& path() const { return path_; }

 private:
  void reset();

  std::filesystem::path path_;
  std::size_t halfCap_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool known_ = false;
  off_t offset_ = 0;
  std::size_t total_ = 0;
  std::string head_;
  std::string tail_;  // a ring of the last halfCap_ bytes once the head is full
  std::size_t tailStart_ = 0;
  mutable std::string text_;
  mutable std::string ordered_;
  mutable bool textCurrent_ = false;
};

// Makes `bytes` valid UTF-8, replacing each invalid sequence by U+FFFD.
std::string validUTF8(std::string_view bytes);
void appendValidUTF8(std::string& text, std::string_view bytes);

}  // namespace orvanta
