#pragma once

#include <optional>
#include <string>

namespace kestrix {

// Where the id of the last started recording session is kept between runs of the recorder (the user defaults
// key "kSessionId").
class SessionIdStore {
 public:
  static constexpr const char* kSessionId = "kSessionId";
  virtual ~SessionIdStore() = default;
  virtual std::optional<std::string> previous() = 0;
  virtual void store(const std::string& sessionId) = 0;
};

// Kept in memory only (tests, and a recorder without a settings folder).
class MemorySessionIdStore final : public SessionIdStore {
 public:
  std::optional<std::string> previous() override { return value_; }
  void store(const std::string& sessionId) override { value_ = sessionId; }

 private:
  std::optional<std::string> value_;
};

}  // namespace kestrix
