#pragma once

#include <memory>
#include <string>

#include "platform/accessibility/fake_accessibility_backend.h"
#include "recorder/accessibility/ui_element.h"

namespace kestrix {

// For tests: installs a fake desktop as the process's accessibility backend while it lives, and gives its
// elements by fixture id.
class FakeDesktop {
 public:
  explicit FakeDesktop(std::shared_ptr<platform::FakeAccessibilityBackend> backend)
      : backend_(std::move(backend)) {
    UIElement::installBackend(backend_);
  }
  ~FakeDesktop() { UIElement::installBackend(nullptr); }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  platform::FakeAccessibilityBackend& backend() { return *backend_; }
  const std::shared_ptr<platform::FakeAccessibilityBackend>& sharedBackend() { return backend_; }

  std::shared_ptr<UIElement> element(const std::string& id) {
    return std::make_shared<UIElement>(backend_, backend_->element(id));
  }

 private:
  std::shared_ptr<platform::FakeAccessibilityBackend> backend_;
};

}  // namespace kestrix
