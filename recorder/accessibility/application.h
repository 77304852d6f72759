#pragma once

#include <memory>
#include <string>
#include <vector>

#include "recorder/accessibility/observer.h"
#include "recorder/accessibility/ui_element.h"

namespace kestrix {

// The element of one running application.
class Application final : public UIElement {
 public:
  using UIElement::UIElement;

  // Empty for a terminated application or a negative process id.
  static std::shared_ptr<Application> fromRunningApplication(
      std::shared_ptr<platform::AccessibilityBackend> backend,
      const platform::RunningApplication& application);
  // The running application with this process id, through the installed backend; empty when there is none.
  static std::shared_ptr<Application> forProcessID(int32_t pid);
  // Every running application except those the desktop keeps out of sight (prohibited activation policy).
  static std::vector<std::shared_ptr<Application>> all();
  // The running applications with this identifier, in the desktop's order.
  static std::vector<std::shared_ptr<Application>> allForBundleID(const std::string& bundleIdentifier);

  // The application's windows (AXWindows), each a new element.
  AXResult<std::vector<std::shared_ptr<UIElement>>> windows();

  // An observer of this application's process, attached at once. Empty when the application has gone away or
  // the observer cannot be made (the second case is also written to the developer log).
  std::shared_ptr<Observer> createObserver(Observer::Callback callback);
  std::shared_ptr<Observer> createObserver(Observer::CallbackWithInfo callback);

 private:
  template <typename Callback>
  std::shared_ptr<Observer> makeObserver(Callback callback);
};

}  // namespace kestrix
