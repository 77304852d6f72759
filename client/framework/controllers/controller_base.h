#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/framework/loop/controller_kind.h"
#include "client/framework/observe/any_data_provider.h"

// The root of every controller. Controllers are always made with makeController, which creates them with
// make_shared and then starts their loop (a loop start needs the finished object and a weak reference to it):
//
//   class WhiteboardController final : public ControllerBase {
//    public:
//     WhiteboardController(ConstructionKey key, Deps deps) : ControllerBase(key), ... {}
//     ControllerKind kind() const override { return ControllerKind::whiteboard; }
//   };
//   std::shared_ptr<WhiteboardController> c = makeController<WhiteboardController>(deps);
//
// The ConstructionKey can only be made by makeController, so a controller constructor is public (make_shared
// needs that) but cannot be called any other way. Do not call weakSelf() or dispatch events from a
// constructor: the object is not owned yet; do that in start().
namespace orvanta {

class ControllerBase : public std::enable_shared_from_this<ControllerBase> {
 public:
  class ConstructionKey final {
   private:
    ConstructionKey() = default;
    friend struct ControllerMaker;
  };

  explicit ControllerBase(ConstructionKey) {}
  virtual ~ControllerBase() = default;

  ControllerBase(const ControllerBase&) = delete;
  ControllerBase& operator=(const ControllerBase&) = delete;

  // Called once by the controller service after it registered the controller's handlers; feature controllers
  // subscribe to their services here. Default: nothing.
  virtual void start() {}

  // Default: nothing. Loop controllers stop their loop and thread.
  virtual void stop() {}

  // Default: ControllerKind::unknown ("Unknown Controller").
  virtual ControllerKind kind() const { return ControllerKind::unknown; }

  // The label of the controller's own thread ("<Model> Thread"); empty for controllers without a loop.
  virtual std::string threadLabel() const { return {}; }

  // The controller's model as a type-erased provider (holding this controller strongly); empty for
  // controllers without a model.
  virtual std::optional<AnyDataProvider> anyDataProvider() { return std::nullopt; }

 protected:
  // A weak reference to this controller as its derived type; empty before makeController has returned.
  template <typename Derived>
  std::weak_ptr<Derived> weakSelf() {
    return std::static_pointer_cast<Derived>(weak_from_this().lock());
  }
  template <typename Derived>
  std::weak_ptr<const Derived> weakSelf() const {
    return std::static_pointer_cast<const Derived>(weak_from_this().lock());
  }

 private:
  friend struct ControllerMaker;

  // Second construction step, run by makeController once the object is owned by a shared_ptr.
  virtual void startLoop() {}
};

struct ControllerMaker final {
  template <typename C, typename... Args>
  static std::shared_ptr<C> make(Args&&... args) {
    auto controller = std::make_shared<C>(ControllerBase::ConstructionKey(), std::forward<Args>(args)...);
    static_cast<ControllerBase&>(*controller).startLoop();
    return controller;
  }
};

// Creates a controller and queues the start of its loop on its own thread; returns without waiting.
template <typename C, typename... Args>
requires std::derived_from<C, ControllerBase> std::shared_ptr<C> makeController(Args&&... args) {
  return ControllerMaker::make<C>(std::forward<Args>(args)...);
}

}  // namespace orvanta
