#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvanta::fuzz {

// Reads a fuzzer's input as a stream of choices: bytes, numbers and short texts; past the end every read gives
// zeros or an empty text, so a harness can build a structured value from any input.
class FuzzedBytes {
 public:
  FuzzedBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return offset_ >= size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[offset_++]; }
  template <typename T>
  T number() {
    T value{};
    std::size_t n = std::min(sizeof(T), size_ - std::min(offset_, size_));
    std::memcpy(&value, data_ + offset_, n);
    offset_ += n;
    return value;
  }
  std::string text() {
    std::size_t length = byte() % 24;
    std::string result;
    while (length-- > 0 && !empty())
      result += static_cast<char>(byte());
    return result;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace orvanta::fuzz
