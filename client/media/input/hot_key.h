#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "client/media/input/key_combo.h"

namespace orvanta {

class HotKeysController;

// A system-wide key combination with the closures to run on its presses and releases. Making it registers the
// combination (through `HotKeysController`), destroying it unregisters it. The closures run on the main thread.
// A hot key that could not be registered exists but never fires.
class HotKey final {
 public:
  using Handler = std::function<void()>;

  // Registers with the shared controller, or with `controller` when given.
  HotKey(KeyCombo keyCombo,
         Handler keyDownHandler,
         Handler keyUpHandler,
         std::shared_ptr<HotKeysController> controller = nullptr);
  ~HotKey();
  HotKey(const HotKey&) = delete;
  HotKey& operator=(const HotKey&) = delete;

  const std::string identifier;  // a new UUID per hot key
  const KeyCombo keyCombo;

  // The handlers may be replaced at any time; each event reads them afresh.
  void setKeyDownHandler(Handler handler);
  void setKeyUpHandler(Handler handler);
  Handler keyDownHandler() const;
  Handler keyUpHandler() const;
  // While paused, presses and releases run no closure.
  void setPaused(bool paused);
  bool isPaused() const;

  // The hot key in logs: it has no description of its own, so its type name.
  static constexpr const char* logName = "Orvanta.HotKey";

 private:
  mutable std::mutex lock_;
  Handler keyDownHandler_;
  Handler keyUpHandler_;
  bool isPaused_ = false;
  std::shared_ptr<HotKeysController> controller_;
};

}  // namespace orvanta
