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
  DeferredMethodHandler deferredHandler;
};

namespace {

// Hands the answer of a deferred handler to the caller, once.
class FakeReply final : public DeferredReply {
 public:
  explicit FakeReply(ReplyHandler done) : done_(std::move(done)) {}
  ~FakeReply() override { send(MethodResult::failure(kErrorNoReply, "the service gave no answer")); }
  void send(MethodResult result) override {
    ReplyHandler done;
    {
      std::lock_guard lock(mutex_);
      done = std::move(done_);
      done_ = nullptr;
    }
    if (done)
      done(result);
  }

 private:
  std::mutex mutex_;
  ReplyHandler done_;
};

// Runs its removal when destroyed.
class HubRegistration final : public BusRegistration {
 public:
  explicit HubRegistration(std::function<void()> remove) : remove_(std::move(remove)) {}
  ~HubRegistration() override { remove_(); }

 private:
  std::function<void()> remove_;
};

}  // namespace

// Set when a hub is destroyed by one of its own tasks: its thread then leaves without touching the freed hub.
thread_local const FakeBusHub* destroyedFromItsOwnThread = nullptr;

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
    if (onThread()) {
      destroyedFromItsOwnThread = this;
      thread_.detach();
    }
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
    if (destroyedFromItsOwnThread == this)
      return;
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

void FakeBusHub::announceGone(const std::string& name, const std::string& oldOwner) {
  deliver(SignalMessage{kBusDaemonName,
                        kBusDaemonPath,
                        kBusDaemonName,
                        kNameOwnerChanged,
                        {BusValue::string(name), BusValue::string(oldOwner), BusValue::string("")},
                        true,
                        std::nullopt});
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
    std::vector<std::string> released;
    for (const auto& [wellKnown, owner] : hub->names_)
      if (owner == name)
        released.push_back(wellKnown);
    std::erase_if(hub->names_, [&](const auto& entry) { return entry.second == name; });
    std::erase_if(hub->subscriptions_, [&](const auto& entry) { return entry.second->owner == name; });
    std::erase_if(hub->objects_, [&](const auto& entry) { return entry.second->owner == name; });
    hub->post([hub, name, released] {
      for (const auto& wellKnown : released)
        hub->announceGone(wellKnown, name);
      hub->announceGone(name, name);
    });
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

std::shared_ptr<FakeBusHub::Object> FakeBus::target(const MethodCall& call, MethodResult& error) {
  auto owner = hub_->ownerOf(call.destination);
  if (!owner) {
    error = MethodResult::failure(kErrorServiceUnknown, "The name " + call.destination + " has no owner");
    return nullptr;
  }
  std::shared_ptr<FakeBusHub::Object> found;
  for (const auto& [id, object] : hub_->objects_) {
    if (object->owner == *owner && object->path == call.path && object->interface == call.interface)
      found = object;
  }
  if (!found)
    error = MethodResult::failure(kErrorUnknownMethod, "No such method " + call.member);
  return found;
}

MethodResult FakeBus::call(const MethodCall& call, std::chrono::milliseconds timeout) {
  if (!connected_)
    return MethodResult::failure(kErrorDisconnected, "not connected to the bus");
  auto answer = std::make_shared<std::promise<MethodResult>>();
  auto future = answer->get_future();
  callAsync(call, timeout, [answer](const MethodResult& result) { answer->set_value(result); });
  // A deferred handler on the delivery thread cannot be waited for from that thread; everything else answers
  // in time unless the handler sits on its reply.
  if (future.wait_for(timeout) != std::future_status::ready)
    return MethodResult::failure(kErrorNoReply, "no answer");
  return future.get();
}

void FakeBus::callAsync(const MethodCall& call, std::chrono::milliseconds, ReplyHandler done) {
  if (!connected_) {
    done(MethodResult::failure(kErrorDisconnected, "not connected to the bus"));
    return;
  }
  auto self = shared_from_this();
  auto task = [self, call, done = std::move(done)] {
    MethodResult error;
    auto object = self->target(call, error);
    if (!object) {
      done(error);
      return;
    }
    IncomingCall incoming{self->uniqueName_, call.path, call.interface, call.member, call.arguments, true};
    // The handler runs on the delivery thread, like the real bus's handlers on its own thread.
    if (object->deferredHandler)
      object->deferredHandler(incoming, std::make_shared<FakeReply>(done));
    else
      done(object->handler(incoming));
  };
  if (hub_->onThread())
    task();
  else
    hub_->post(std::move(task));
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
  return addObject(path, interface, std::move(handler), {});
}

std::unique_ptr<BusRegistration> FakeBus::exportDeferredObject(const std::string& path,
                                                               const std::string& interface,
                                                               DeferredMethodHandler handler) {
  return addObject(path, interface, {}, std::move(handler));
}

std::unique_ptr<BusRegistration> FakeBus::addObject(const std::string& path,
                                                    const std::string& interface,
                                                    MethodHandler handler,
                                                    DeferredMethodHandler deferredHandler) {
  if (!connected_)
    return nullptr;
  std::uint64_t id = 0;
  hub_->runSync([&] {
    id = hub_->nextId_++;
    hub_->objects_[id] = std::make_shared<FakeBusHub::Object>(
        FakeBusHub::Object{uniqueName_, path, interface, std::move(handler), std::move(deferredHandler)});
  });
  std::weak_ptr<FakeBusHub> weakHub = hub_;
  return std::make_unique<HubRegistration>([weakHub, id] {
    if (auto hub = weakHub.lock())
      hub->runSync([&] { hub->objects_.erase(id); });
  });
}

}  // namespace platform::ipc
