#include "client/commandagent/output_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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
}

void OutputFileReader::append(const char* data, std::size_t size) {
  total_ += size;
  if (head_.size() < halfCap_) {
    std::size_t take = std::min(size, halfCap_ - head_.size());
    head_.append(data, take);
    data += take;
    size -= take;
  }
  if (size == 0)
    return;
  if (size >= halfCap_) {
    tail_.assign(data + size - halfCap_, halfCap_);
    tailStart_ = 0;
    return;
  }
  if (tail_.size() < halfCap_) {
    std::size_t take = std::min(size, halfCap_ - tail_.size());
    tail_.append(data, take);
    data += take;
    size -= take;
  }
  // The ring is full: overwrite its oldest bytes.
  while (size > 0) {
    std::size_t take = std::min(size, halfCap_ - tailStart_);
    tail_.replace(tailStart_, take, data, take);
    tailStart_ = (tailStart_ + take) % halfCap_;
    data += take;
    size -= take;
  }
}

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
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset_);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    append(buffer.data(), static_cast<std::size_t>(n));
    offset_ += n;
  }
  ::close(fd);
}

std::string OutputFileReader::text() const {
  std::string text;
  if (tail_.empty()) {
    text.reserve(head_.size());
    appendValidUTF8(text, head_);
    return text;
  }
  const std::size_t omitted = total_ - head_.size() - tail_.size();
  const std::string marker =
      omitted > 0 ? "[... " + std::to_string(omitted) + " bytes of output left out ...]\n" : std::string();
  text.reserve(head_.size() + tail_.size() + marker.size() + 16);
  // The cuts may fall inside a character; each piece is made valid on its own.
  appendValidUTF8(text, head_);
  if (!marker.empty()) {
    if (!text.empty() && text.back() != '\n')
      text += '\n';
    text += marker;
  }
  if (tailStart_ == 0) {
    appendValidUTF8(text, tail_);
  } else {
    std::string tail = tail_.substr(tailStart_) + tail_.substr(0, tailStart_);
    appendValidUTF8(text, tail);
  }
  return text;
}

}  // namespace orvanta
