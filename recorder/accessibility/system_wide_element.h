#pragma once

#include <memory>

#include "recorder/accessibility/ui_element.h"

namespace kestrix {

// The element that stands for the whole desktop: hit tests over every application, and the messaging time-out
// of every element without one of its own.
class SystemWideElement final : public UIElement {
 public:
  using UIElement::UIElement;
  AXResult<std::shared_ptr<UIElement>> elementAtPosition(float x, float y) override;
};

// The one system-wide element of the installed backend, created on first use (thread-safe) and kept while
// that backend stays installed.
std::shared_ptr<SystemWideElement> sharedSystemWideElement();

}  // namespace kestrix
