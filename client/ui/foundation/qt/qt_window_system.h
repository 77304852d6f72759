#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "client/ui/foundation/window_system.h"

namespace orvanta {

// The window system over Qt: an ordered registry of our windows (registration order; the toolkit's own list
// is unordered), frames converted between Qt's top-left origin and the bottom-left origin of the interface
// (against the bottom of the virtual desktop), the resizable bit as a fixed size, and the accessory policy
// as tool windows (off the task bar). An animated frame change of a shown window glides there in a fifth of a
// second; hidden windows move at once. Main thread only.
class QtWindowSystem final : public WindowSystem {
 public:
  // Adds a window (once); it leaves the registry when it is destroyed.
  WindowId registerWindow(QWindow* window, bool panel = false);
  // Drops a window that is being torn down (it may live on until its deferred deletion).
  void unregisterWindow(WindowId id);
  QWindow* window(WindowId id) const;

  std::vector<WindowId> windows() const override;
  std::string title(WindowId window) const override;
  void setTitle(WindowId window, const std::string& title) override;
  bool isPanel(WindowId window) const override;
  bool isMiniaturized(WindowId window) const override;
  void deminiaturize(WindowId window) override;
  void makeKeyAndOrderFront(WindowId window) override;
  void orderAbove(WindowId window, WindowId other) override;
  void setFrameOrigin(WindowId window, PointF origin) override;
  void setVisible(WindowId window, bool visible) override;
  RectF frame(WindowId window) const override;
  void setFrame(WindowId window, const RectF& frame, bool animate) override;
  std::uint64_t styleMask(WindowId window) const override;
  void setStyleMask(WindowId window, std::uint64_t mask) override;
  std::optional<RectF> visibleScreenFrame(std::optional<WindowId> window) const override;
  ActivationPolicy activationPolicy() const override { return policy_; }
  void setActivationPolicy(ActivationPolicy policy) override;
  // Told every policy that is set, whoever sets it (the agent's hide and show as well as the start).
  void observeActivationPolicy(std::function<void(ActivationPolicy)> observer) {
    policyObserver_ = std::move(observer);
  }
  bool isActive() const override;
  void activate() override;

  // Gives a window that opens over another of ours (a request window, the file-transfer window) a surface
  // with an alpha channel, before it is shown. On an X server without a compositing manager a window of the
  // default visual placed over another window stays unpainted (black, or what was there) until it is moved;
  // one of the alpha visual is drawn at once. Its background stays opaque.
  static void useAlphaSurface(QWindow& window);

  // Conversions against the bottom of the virtual desktop (`desktopBottom`, in Qt's y-down coordinates).
  static RectF toBottomLeft(const QRect& rect, int desktopBottom);
  static QRect fromBottomLeft(const RectF& rect, int desktopBottom);

 private:
  static constexpr int kFrameAnimationMilliseconds = 200;

  struct Entry {
    QPointer<QWindow> window;
    bool panel = false;
    std::uint64_t styleMask = kStyleTitled | kStyleClosable | kStyleMiniaturizable | kStyleResizable;
    // The window's own type, given back under the regular policy.
    Qt::WindowFlags type = Qt::Window;
    // The frame change in progress, stopped by the next one.
    QPointer<QVariantAnimation> animation{};
  };
  const Entry* entry(WindowId id) const;
  Entry* entry(WindowId id);
  static int desktopBottom();
  // The window's task-bar entry follows the activation policy (panels never have one).
  void listOnTaskbar(const Entry& entry, bool createIfNeeded) const;

  // Gone with the registry: what the windows' destruction tells after it is ignored.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WindowId next_ = 1;
  std::vector<WindowId> order_;
  std::map<WindowId, Entry> entries_;
  ActivationPolicy policy_ = ActivationPolicy::kRegular;
  WindowId lastRaised_ = 0;
  std::function<void(ActivationPolicy)> policyObserver_;
};

}  // namespace orvanta
