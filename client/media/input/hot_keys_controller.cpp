#include "client/media/input/hot_keys_controller.h"

#include "client/logging/logging.h"
#include "client/media/input/hot_key.h"

namespace orvanta {

namespace {

constexpr const char* kHotKeysControllerComponent = "HotKeysController";

std::mutex sharedControllerLock;
std::shared_ptr<HotKeysController> sharedController;

std::string quoted(const char* text) {
  return std::string("'") + text + "'";
}

}  // namespace

HotKeysController::HotKeysController(platform::KeyGrabFactory grabs, Executor mainThread)
    : grabs_(std::move(grabs)), mainThread_(std::move(mainThread)) {}

std::shared_ptr<HotKeysController> HotKeysController::shared() {
  std::lock_guard<std::mutex> guard(sharedControllerLock);
  if (!sharedController)
    sharedController = std::make_shared<HotKeysController>(platform::makeX11KeyGrab,
                                                           [](std::function<void()> task) { task(); });
  return sharedController;
}

void HotKeysController::installShared(std::shared_ptr<HotKeysController> controller) {
  std::lock_guard<std::mutex> guard(sharedControllerLock);
  sharedController = std::move(controller);
}

void HotKeysController::registerHotKey(HotKey& hotKey) {
  auto& logger = Logging::shared().logger();
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [existingId, box] : registeredHotKeys_)
      if (box.identifier == hotKey.identifier)
        return;
    id = ++issuedHotKeyCount_;
    registeredHotKeys_[id] = HotKeyBox{hotKey.identifier, &hotKey, id, nullptr};
  }
  logger.debug(kHotKeysControllerComponent, "Registering hotkey " + quoted(HotKey::logName) + ".");

  std::unique_ptr<platform::KeyGrab> grab;
  std::string error;
  if (auto combination = hotKey.keyCombo.platformCombination()) {
    std::weak_ptr<HotKeysController> weakSelf = weak_from_this();
    auto made = grabs_(*combination, [weakSelf, id](bool pressed) {
      auto self = weakSelf.lock();
      if (!self)
        return;
      self->mainThread_([weakSelf, id, pressed] {
        if (auto controller = weakSelf.lock())
          controller->dispatchHotKeyEvent(id, pressed);
      });
    });
    if (made)
      grab = *std::move(made);
    else
      error = made.error().message;
  } else {
    error = "the key has no X keysym";
  }
  if (!grab) {
    logger.error(kHotKeysControllerComponent, "Registering hotkey " + quoted(HotKey::logName) + " failed.");
    if (!error.empty())
      logger.debug(kHotKeysControllerComponent,
                   "The grab of " + hotKey.keyCombo.description() + " was refused: " + error);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = registeredHotKeys_.find(id);
    if (found != registeredHotKeys_.end())
      found->second.grab = std::move(grab);
  }
  logger.debug(kHotKeysControllerComponent, "Registering hotkey " + quoted(HotKey::logName) + " complete.");
}

void HotKeysController::unregisterHotKey(const HotKey& hotKey) {
  std::unique_ptr<platform::KeyGrab> grab;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = registeredHotKeys_.begin();
    while (found != registeredHotKeys_.end() && found->second.identifier != hotKey.identifier)
      ++found;
    if (found == registeredHotKeys_.end())
      return;
    grab = std::move(found->second.grab);
    registeredHotKeys_.erase(found);
  }
  Logging::shared().logger().debug(kHotKeysControllerComponent,
                                   "Unregistering hotkey " + quoted(HotKey::logName) + ".");
  // Released outside the lock: the grab's thread may be handing over an event at this moment.
  grab.reset();
}

bool HotKeysController::dispatchHotKeyEvent(uint32_t id, bool pressed) {
  HotKey::Handler handler;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = registeredHotKeys_.find(id);
    if (found == registeredHotKeys_.end() || found->second.hotKey == nullptr)
      return false;
    const HotKey& hotKey = *found->second.hotKey;
    if (hotKey.isPaused())
      return false;
    handler = pressed ? hotKey.keyDownHandler() : hotKey.keyUpHandler();
  }
  if (!handler)
    return false;
  handler();
  return true;
}

size_t HotKeysController::registeredCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return registeredHotKeys_.size();
}

uint32_t HotKeysController::issuedHotKeyCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return issuedHotKeyCount_;
}

}  // namespace orvanta
