#pragma once

#include <memory>

namespace platform {

// The permission to read the screen. An X11 session grants it to every client of the server; the interface
// keeps the callers' permission paths so that a fake can deny it in tests.
class CapturePermission {
 public:
  virtual ~CapturePermission() = default;

  virtual bool granted() = 0;
  // Asks the system for the permission; the answer is read later through `granted`.
  virtual void request() = 0;
};

std::unique_ptr<CapturePermission> makeX11CapturePermission();

}  // namespace platform
