#include "client/commandagent/output_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "client/commandagent/command_files.h"

namespace orvanta {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when it is not one.
std::size_t sequenceLength(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char first = byte(0);
  if (first < 0x80)
    return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0)
      low = 0xA0;
    if (first == 0xED)
      high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0)
      low = 0x90;
    if (first == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length)
    return 0;
  if (byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  }
  return length;
}

}  // namespace

void appendValidUTF8(std::string& text, std::string_view bytes) {
  while (!bytes.empty()) {
    // Runs of plain ASCII are copied in one piece.
    std::size_t plain = 0;
    while (plain + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + plain, 8);
      if (word & 0x8080808080808080ULL)
        break;
      plain += 8;
    }
    while (plain < bytes.size() && static_cast<unsigned char>(bytes[plain]) < 0x80)
      ++plain;
    text.append(bytes.data(), plain);
    bytes.remove_prefix(plain);
    if (bytes.empty())
      break;
    std::size_t length = sequenceLength(bytes);
    if (length == 0) {
      text += kReplacement;
      bytes.remove_prefix(1);
      continue;
    }
    text.append(bytes.data(), length);
    bytes.remove_prefix(length);
  }
}

std::string validUTF8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  appendValidUTF8(text, bytes);
  return text;
}

OutputFileReader::OutputFileReader(std::filesystem::path path, std::size_t halfCap)
    : path_(std::move(path)), halfCap_(halfCap == 0 ? 1 : halfCap) {}

void OutputFileReader::reset() {
  known_ = false;
  offset_ = 0;
  total_ = 0;
  head_.clear();
  tail_.clear();
  tailStart_ = 0;
  textCurrent_ = false;
}

namespace {

// Reads up to `size` bytes at `offset`; fewer only where the file ends (or fails).
std::size_t readAt(int fd, char* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

void OutputFileReader::poll() {
  int fd = command_files::openForReading(path_);
  if (fd < 0)
    return;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  if (known_ && (info.st_dev != device_ || info.st_ino != inode_ || info.st_size < offset_))
    reset();
  known_ = true;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  // What the file holds now; what it gets while this runs is read at the next poll. The bytes go straight
  // into what is kept: the head until it is full, then the ring of the last halfCap_ bytes, so of a large
  // addition only its last halfCap_ bytes are read at all.
  const off_t end = info.st_size;
  if (offset_ < end && head_.size() < halfCap_) {
    const std::size_t want = std::min(halfCap_ - head_.size(), static_cast<std::size_t>(end - offset_));
    const std::size_t had = head_.size();
    head_.resize(had + want);
    const std::size_t got = readAt(fd, head_.data() + had, want, offset_);
    head_.resize(had + got);
    offset_ += static_cast<off_t>(got);
    total_ += got;
    textCurrent_ = textCurrent_ && got == 0;
    if (got < want) {
      ::close(fd);
      return;
    }
  }
  if (offset_ < end) {
    std::size_t fresh = static_cast<std::size_t>(end - offset_);
    if (fresh >= halfCap_) {
      // The ring is replaced whole; the bytes before its new start are only counted.
      const std::size_t skipped = fresh - halfCap_;
      tail_.resize(halfCap_);
      tailStart_ = 0;
      const std::size_t got = readAt(fd, tail_.data(), halfCap_, offset_ + static_cast<off_t>(skipped));
      tail_.resize(got);
      offset_ += static_cast<off_t>(skipped + got);
      total_ += skipped + got;
    } else {
      while (fresh > 0) {
        std::size_t got = 0;
        std::size_t want = 0;
        if (tail_.size() < halfCap_) {
          const std::size_t had = tail_.size();
          want = std::min(fresh, halfCap_ - had);
          tail_.resize(had + want);
          got = readAt(fd, tail_.data() + had, want, offset_);
          tail_.resize(had + got);
        } else {
          // The ring is full: its oldest bytes are overwritten.
          want = std::min(fresh, halfCap_ - tailStart_);
          got = readAt(fd, tail_.data() + tailStart_, want, offset_);
          tailStart_ = (tailStart_ + got) % halfCap_;
        }
        offset_ += static_cast<off_t>(got);
        total_ += got;
        fresh -= got;
        if (got < want)
          break;
      }
    }
    textCurrent_ = false;
  }
  ::close(fd);
}

const std::string& OutputFileReader::text() const {
  if (textCurrent_)
    return text_;
  text_.clear();
  if (tail_.empty()) {
    text_.reserve(head_.size());
    appendValidUTF8(text_, head_);
    textCurrent_ = true;
    return text_;
  }
  const std::size_t omitted = total_ - head_.size() - tail_.size();
  const std::string marker =
      omitted > 0 ? "[... " + std::to_string(omitted) + " bytes of output left out ...]\n" : std::string();
  text_.reserve(head_.size() + tail_.size() + marker.size() + 16);
  // The cuts may fall inside a character; each piece is made valid on its own.
  appendValidUTF8(text_, head_);
  if (!marker.empty()) {
    if (!text_.empty() && text_.back() != '\n')
      text_ += '\n';
    text_ += marker;
  }
  if (tailStart_ == 0) {
    appendValidUTF8(text_, tail_);
  } else {
    // The ring in order, in a buffer kept between calls so that no large block is allocated at every poll.
    ordered_.assign(tail_, tailStart_, std::string::npos);
    ordered_.append(tail_, 0, tailStart_);
    appendValidUTF8(text_, ordered_);
  }
  textCurrent_ = true;
  return text_;
}

}  // namespace orvanta
