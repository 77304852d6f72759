#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/ui/foundation/fake_window_system.h"
#include "client/ui/foundation/window_host.h"

namespace orvanta {

// Hand-made windows in a FakeWindowSystem, with the specs they were built from; `pressClose` plays the close
// button.
class FakeWindowHost final : public WindowHost {
 public:
  explicit FakeWindowHost(FakeWindowSystem& windows) : windows_(windows) {}

  WindowId create(const Spec& spec) override {
    FakeWindowSystem::Window window;
    window.title = spec.title;
    window.styleMask = spec.styleMask;
    window.visible = false;
    // Centred on the screen.
    const RectF screen = windows_.screen.value_or(RectF{0, 0, spec.size.width, spec.size.height});
    window.frame = {screen.x + (screen.width - spec.size.width) / 2,
                    screen.y + (screen.height - spec.size.height) / 2, spec.size.width, spec.size.height};
    const WindowId id = windows_.add(window);
    specs[id] = spec;
    windows_.journal().push_back("create " + std::to_string(id) + " " + spec.title);
    return id;
  }
  void setContentMinSize(WindowId window, SizeF size) override { minSizes[window] = size; }
  void destroy(WindowId window) override {
    windows_.journal().push_back("destroy " + std::to_string(window));
    windows_.remove(window);
  }

  // The close button: true when the window closed.
  bool pressClose(WindowId window) {
    const Spec& spec = specs.at(window);
    if (spec.shouldClose && !spec.shouldClose())
      return false;
    windows_.setVisible(window, false);
    if (spec.willClose)
      spec.willClose();
    return true;
  }

  std::map<WindowId, Spec> specs;
  std::map<WindowId, SizeF> minSizes;

 private:
  FakeWindowSystem& windows_;
};

}  // namespace orvanta
