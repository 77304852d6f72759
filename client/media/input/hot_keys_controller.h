#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/executor.h"
#include "platform/input/key_grab.h"

namespace orvanta {

class HotKey;

// The registry of hot keys: each registration grabs its combination on the X server and gets the next id (ids
// are never reused, also after unregistrations and failures). A combination already grabbed, by this process
// or another client, fails with "Registering hotkey '<hot key>' failed." and is not retried. Presses and
// releases are handed to the main thread and run the live, unpaused hot key's closure. The registry holds hot
// keys weakly.
//
// Thread: register and unregister from any thread (the client does it on the main thread); dispatch runs on
// the main executor.
class HotKeysController final : public std::enable_shared_from_this<HotKeysController> {
 public:
  // `grabs` makes the server grabs; `mainThread` runs the closures.
  HotKeysController(platform::KeyGrabFactory grabs, Executor mainThread);

  // The process's registry on X11 grabs. The composition root installs one whose executor is the main thread;
  // until then closures run on the grab's thread.
  static std::shared_ptr<HotKeysController> shared();
  static void installShared(std::shared_ptr<HotKeysController> controller);

  // Registering the same hot key twice does nothing. A hot key registers itself when it is made.
  void registerHotKey(HotKey& hotKey);
  void unregisterHotKey(const HotKey& hotKey);

  // One press (true) or release of the hot key registered under `id`; true when a closure ran. On the main
  // thread.
  bool dispatchHotKeyEvent(uint32_t id, bool pressed);

  // For tests: how many registrations are held, and the last id handed out.
  size_t registeredCount() const;
  uint32_t issuedHotKeyCount() const;

 private:
  struct HotKeyBox {
    std::string identifier;
    HotKey* hotKey = nullptr;  // cleared when the hot key unregisters
    uint32_t id = 0;
    std::unique_ptr<platform::KeyGrab> grab;
  };

  platform::KeyGrabFactory grabs_;
  Executor mainThread_;
  mutable std::mutex lock_;
  std::map<uint32_t, HotKeyBox> registeredHotKeys_;
  uint32_t issuedHotKeyCount_ = 0;
};

}  // namespace orvanta
