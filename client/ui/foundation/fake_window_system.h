#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/foundation/window_system.h"

namespace orvanta {

// Windows in memory, with a journal of the calls that change something ("front 2", "visible 3 false",
// "frame 1 100,100 500x400", "activate", "policy accessory", ...).
class FakeWindowSystem final : public WindowSystem {
 public:
  struct Window {
    std::string title;
    RectF frame;
    std::uint64_t styleMask = kStyleTitled | kStyleClosable | kStyleMiniaturizable;
    bool panel = false;
    bool miniaturized = false;
    bool visible = true;
  };

  WindowId add(Window window) {
    const WindowId id = next_++;
    order_.push_back(id);
    windows_[id] = std::move(window);
    return id;
  }
  // A window that was destroyed leaves the list.
  void remove(WindowId id) {
    std::erase(order_, id);
    windows_.erase(id);
    journal_.push_back("remove " + std::to_string(id));
  }
  bool exists(WindowId id) const { return windows_.count(id) != 0; }
  Window& window(WindowId id) { return windows_.at(id); }
  std::vector<std::string>& journal() { return journal_; }
  std::optional<RectF> screen = RectF{0, 0, 1440, 900};
  bool active = false;

  std::vector<WindowId> windows() const override { return order_; }
  std::string title(WindowId id) const override { return windows_.at(id).title; }
  void setTitle(WindowId id, const std::string& title) override {
    windows_.at(id).title = title;
    journal_.push_back("title " + std::to_string(id) + " " + title);
  }
  bool isPanel(WindowId id) const override { return windows_.at(id).panel; }
  bool isMiniaturized(WindowId id) const override { return windows_.at(id).miniaturized; }
  void deminiaturize(WindowId id) override {
    windows_.at(id).miniaturized = false;
    journal_.push_back("deminiaturize " + std::to_string(id));
  }
  void makeKeyAndOrderFront(WindowId id) override { journal_.push_back("front " + std::to_string(id)); }
  void orderAbove(WindowId id, WindowId other) override {
    journal_.push_back("above " + std::to_string(id) + " " + std::to_string(other));
  }
  void setFrameOrigin(WindowId id, PointF origin) override {
    windows_.at(id).frame.x = origin.x;
    windows_.at(id).frame.y = origin.y;
  }
  void setVisible(WindowId id, bool visible) override {
    windows_.at(id).visible = visible;
    journal_.push_back("visible " + std::to_string(id) + (visible ? " true" : " false"));
  }
  RectF frame(WindowId id) const override { return windows_.at(id).frame; }
  void setFrame(WindowId id, const RectF& frame, bool animate) override {
    windows_.at(id).frame = frame;
    journal_.push_back("frame " + std::to_string(id) + (animate ? " animated" : ""));
  }
  std::uint64_t styleMask(WindowId id) const override { return windows_.at(id).styleMask; }
  void setStyleMask(WindowId id, std::uint64_t mask) override { windows_.at(id).styleMask = mask; }
  std::optional<RectF> visibleScreenFrame(std::optional<WindowId>) const override { return screen; }
  ActivationPolicy activationPolicy() const override { return policy_; }
  void setActivationPolicy(ActivationPolicy policy) override {
    policy_ = policy;
    journal_.push_back(policy == ActivationPolicy::kRegular ? "policy regular" : "policy accessory");
  }
  bool isActive() const override { return active; }
  void activate() override {
    active = true;
    journal_.push_back("activate");
  }

 private:
  WindowId next_ = 1;
  std::vector<WindowId> order_;
  std::map<WindowId, Window> windows_;
  std::vector<std::string> journal_;
  ActivationPolicy policy_ = ActivationPolicy::kRegular;
};

}  // namespace orvanta
