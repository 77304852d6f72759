#include "platform/ipc/fake_bus.h"

#include <future>

namespace platform::ipc {

struct FakeBusHub::Subscription final {
  std::string owner;
  SignalMatch match;
  SignalHandler handler;
};

struct FakeBusHub::Object final {
  std::string owner;
  std::string path;
  std::string interface;
  MethodHandler handler;
};

namespace {

// Runs its removal when destroyed.
class HubRegistration final : public BusRegistration {
 public:
  explicit HubRegistration(std::function<void()> remove) : remove_(std::move(remove)) {}
  ~HubRegistration() override { remove_(); }

 private:
  std::function<void()> remove_;
};

}  // namespace

std::shared_ptr<FakeBusHub> FakeBusHub::make() {
  return std::shared_ptr<FakeBusHub>(new FakeBusHub());
}

FakeBusHub::FakeBusHub() {
  thread_ = std::thread([this] { runTasks(); });
}

FakeBusHub::~FakeBusHub() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    if (onThread())
      thread_.detach();
    else
      thread_.join();
  }
}

void FakeBusHub::runTasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty())
        return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void FakeBusHub::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void FakeBusHub::runSync(std::function<void()> task) {
  if (onThread()) {
    task();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  post([&] {
    task();
    done.set_value();
  });
  finished.wait();
}

void FakeBusHub::drain() {
  runSync([] {});
}

std::shared_ptr<FakeBus> FakeBusHub::connect(PeerCredentials credentials) {
  std::string name;
  runSync([&] {
    name = ":fake." + std::to_string(nextId_++);
    connections_[name] = credentials;
  });
  return std::make_shared<FakeBus>(shared_from_this(), name);
}

std::optional<std::string> FakeBusHub::ownerOf(const std::string& name) const {
  if (connections_.count(name) != 0)
    return name;
  auto owner = names_.find(name);
  if (owner == names_.end())
    return std::nullopt;
  return owner->second;
}

void FakeBusHub::deliver(SignalMessage message) {
  auto sender = connections_.find(message.sender);
  if (sender != connections_.end())
    message.senderCredentials = sender->second;
  std::vector<std::uint64_t> matching;
  for (const auto& [id, subscription] : subscriptions_) {
    const auto& match = subscription->match;
    if (match.path == message.path && match.interface == message.interface &&
        (match.member.empty() || match.member == message.member))
      matching.push_back(id);
  }
  for (auto id : matching) {
    // A handler may remove subscriptions (its own included): look each one up again.
    auto found = subscriptions_.find(id);
    if (found == subscriptions_.end())
      continue;
    auto subscription = found->second;
    subscription->handler(message);
  }
}

FakeBus::FakeBus(std::shared_ptr<FakeBusHub> hub, std::string uniqueName)
    : hub_(std::move(hub)), uniqueName_(std::move(uniqueName)) {}

FakeBus::~FakeBus() {
  disconnect();
}

void FakeBus::disconnect() {
  if (!connected_.exchange(false))
    return;
  hub_->runSync([hub = hub_.get(), name = uniqueName_] {
    hub->connections_.erase(name);
    std::erase_if(hub->names_, [&](const auto& entry) { return entry.second == name; });
    std::erase_if(hub->subscriptions_, [&](const auto& entry) { return entry.second->owner == name; });
    std::erase_if(hub->objects_, [&](const auto& entry) { return entry.second->owner == name; });
  });
}

bool FakeBus::emitSignal(const std::string& path,
                         const std::string& interface,
                         const std::string& member,
                         std::vector<BusValue> arguments) {
  if (!connected_)
    return false;
  SignalMessage message{uniqueName_, path, interface, member, std::move(arguments), true, std::nullopt};
  hub_->post(
      [hub = hub_.get(), message = std::move(message)]() mutable { hub->deliver(std::move(message)); });
  return true;
}

std::unique_ptr<BusRegistration> FakeBus::subscribeSignal(SignalMatch match, SignalHandler handler) {
  if (!connected_)
    return nullptr;
  std::uint64_t id = 0;
  hub_->runSync([&] {
    id = hub_->nextId_++;
    hub_->subscriptions_[id] = std::make_shared<FakeBusHub::Subscription>(
        FakeBusHub::Subscription{uniqueName_, std::move(match), std::move(handler)});
  });
  std::weak_ptr<FakeBusHub> weakHub = hub_;
  return std::make_unique<HubRegistration>([weakHub, id] {
    if (auto hub = weakHub.lock())
      hub->runSync([&] { hub->subscriptions_.erase(id); });
  });
}

MethodResult FakeBus::call(const MethodCall& call, std::chrono::milliseconds) {
  if (!connected_)
    return MethodResult::failure(kErrorDisconnected, "not connected to the bus");
  std::shared_ptr<FakeBusHub::Object> target;
  bool known = false;
  hub_->runSync([&] {
    auto owner = hub_->ownerOf(call.destination);
    if (!owner)
      return;
    known = true;
    for (const auto& [id, object] : hub_->objects_) {
      if (object->owner == *owner && object->path == call.path && object->interface == call.interface)
        target = object;
    }
  });
  if (!known)
    return MethodResult::failure(kErrorServiceUnknown, "The name " + call.destination + " has no owner");
  if (!target)
    return MethodResult::failure(kErrorUnknownMethod, "No such method " + call.member);
  MethodResult result;
  IncomingCall incoming{uniqueName_, call.path, call.interface, call.member, call.arguments, true};
  // The handler runs on the delivery thread, like the real bus's handlers on its own thread.
  hub_->runSync([&] { result = target->handler(incoming); });
  return result;
}

std::optional<std::string> FakeBus::nameOwner(const std::string& name) {
  std::optional<std::string> owner;
  if (connected_)
    hub_->runSync([&] {
      if (hub_->names_.count(name) != 0)
        owner = hub_->names_[name];
    });
  return owner;
}

std::optional<PeerCredentials> FakeBus::credentials(const std::string& name) {
  std::optional<PeerCredentials> result;
  if (connected_)
    hub_->runSync([&] {
      if (auto owner = hub_->ownerOf(name))
        result = hub_->connections_[*owner];
    });
  return result;
}

bool FakeBus::requestName(const std::string& name) {
  bool taken = false;
  if (connected_)
    hub_->runSync([&] {
      auto owner = hub_->names_.find(name);
      if (owner == hub_->names_.end() || owner->second == uniqueName_) {
        hub_->names_[name] = uniqueName_;
        taken = true;
      }
    });
  return taken;
}

std::unique_ptr<BusRegistration> FakeBus::exportObject(const std::string& path,
                                                       const std::string& interface,
                                                       MethodHandler handler) {
  if (!connected_)
    return nullptr;
  std::uint64_t id = 0;
  hub_->runSync([&] {
    id = hub_->nextId_++;
    hub_->objects_[id] = std::make_shared<FakeBusHub::Object>(
        FakeBusHub::Object{uniqueName_, path, interface, std::move(handler)});
  });
  std::weak_ptr<FakeBusHub> weakHub = hub_;
  return std::make_unique<HubRegistration>([weakHub, id] {
    if (auto hub = weakHub.lock())
      hub->runSync([&] { hub->objects_.erase(id); });
  });
}

}  // namespace platform::ipc
