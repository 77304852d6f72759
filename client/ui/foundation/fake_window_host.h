#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/ui/foundation/fake_window_system.h"
#include "client/ui/foundation/window_host.h"

namespace orvanta {

// Hand-made windows in a FakeWindowSystem, with the blueprints they were built from; `pressClose` plays the close
// button.
class FakeWindowHost final : public WindowHost {
 public:
  explicit FakeWindowHost(FakeWindowSystem& windows) : windows_(windows) {}

  WindowId create(const Blueprint& blueprint) override {
    FakeWindowSystem::Window window;
    window.title = blueprint.title;
    window.styleMask = blueprint.styleMask;
    window.visible = false;
    // Centred on the screen.
    const RectF screen = windows_.screen.value_or(RectF{0, 0, blueprint.size.width, blueprint.size.height});
    window.frame = {screen.x + (screen.width - blueprint.size.width) / 2,
                    screen.y + (screen.height - blueprint.size.height) / 2, blueprint.size.width,
                    blueprint.size.height};
    const WindowId id = windows_.add(window);
    blueprints[id] = blueprint;
    windows_.journal().push_back("create " + std::to_string(id) + " " + blueprint.title);
    return id;
  }
  void setContentMinSize(WindowId window, SizeF size) override { minSizes[window] = size; }
  void destroy(WindowId window) override {
    windows_.journal().push_back("destroy " + std::to_string(window));
    windows_.remove(window);
  }

  // The close button: true when the window closed.
  bool pressClose(WindowId window) {
    const Blueprint& blueprint = blueprints.at(window);
    if (blueprint.shouldClose && !blueprint.shouldClose())
      return false;
    windows_.setVisible(window, false);
    if (blueprint.willClose)
      blueprint.willClose();
    return true;
  }

  std::map<WindowId, Blueprint> blueprints;
  std::map<WindowId, SizeF> minSizes;

 private:
  FakeWindowSystem& windows_;
};

}  // namespace orvanta
