#include "platform/x11/capture_permission.h"

namespace platform {

namespace {

class X11CapturePermission final : public CapturePermission {
 public:
  bool granted() override { return true; }
  void request() override {}
};

}  // namespace

std::unique_ptr<CapturePermission> makeX11CapturePermission() {
  return std::make_unique<X11CapturePermission>();
}

}  // namespace platform
