#pragma once

#include <atomic>

#include "platform/x11/capture_permission.h"

namespace platform {

// A permission that the test grants or denies; counts the requests made.
class FakeCapturePermission final : public CapturePermission {
 public:
  explicit FakeCapturePermission(bool granted = true) : granted_(granted) {}

  void setGranted(bool granted) { granted_ = granted; }
  int requests() const { return requests_; }

  bool granted() override { return granted_; }
  void request() override { ++requests_; }

 private:
  std::atomic<bool> granted_;
  std::atomic<int> requests_{0};
};

}  // namespace platform
