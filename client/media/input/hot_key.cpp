#include "client/media/input/hot_key.h"

#include "client/media/input/hot_keys_controller.h"
#include "client/media/input/uuid_string.h"

namespace orvanta {

HotKey::HotKey(KeyCombo keyCombo,
               Handler keyDownHandler,
               Handler keyUpHandler,
               std::shared_ptr<HotKeysController> controller)
    : identifier(newUuidString()),
      keyCombo(keyCombo),
      keyDownHandler_(std::move(keyDownHandler)),
      keyUpHandler_(std::move(keyUpHandler)),
      controller_(controller ? std::move(controller) : HotKeysController::shared()) {
  controller_->registerHotKey(*this);
}

HotKey::~HotKey() {
  controller_->unregisterHotKey(*this);
}

void HotKey::setKeyDownHandler(Handler handler) {
  std::lock_guard<std::mutex> guard(lock_);
  keyDownHandler_ = std::move(handler);
}

void HotKey::setKeyUpHandler(Handler handler) {
  std::lock_guard<std::mutex> guard(lock_);
  keyUpHandler_ = std::move(handler);
}

HotKey::Handler HotKey::keyDownHandler() const {
  std::lock_guard<std::mutex> guard(lock_);
  return keyDownHandler_;
}

HotKey::Handler HotKey::keyUpHandler() const {
  std::lock_guard<std::mutex> guard(lock_);
  return keyUpHandler_;
}

void HotKey::setPaused(bool paused) {
  std::lock_guard<std::mutex> guard(lock_);
  isPaused_ = paused;
}

bool HotKey::isPaused() const {
  std::lock_guard<std::mutex> guard(lock_);
  return isPaused_;
}

}  // namespace orvanta
