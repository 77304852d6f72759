#include "recorder/accessibility/system_wide_element.h"

#include <mutex>

namespace kestrix {

AXResult<std::shared_ptr<UIElement>> SystemWideElement::elementAtPosition(float x, float y) {
  return UIElement::elementAtPosition(x, y);
}

std::shared_ptr<SystemWideElement> sharedSystemWideElement() {
  static std::mutex lock;
  static std::shared_ptr<platform::AccessibilityBackend> madeFor;
  static std::shared_ptr<SystemWideElement> element;
  auto backend = UIElement::installedBackend();
  std::lock_guard<std::mutex> guard(lock);
  if (!backend)
    return nullptr;
  if (backend != madeFor) {
    madeFor = backend;
    element = std::make_shared<SystemWideElement>(backend, backend->systemWideElement());
  }
  return element;
}

}  // namespace kestrix
