#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ipc/bus.h"

// An in-process message bus for unit tests. Connections made with `FakeBusHub::connect` behave like real
// ones: signals reach every matching subscription (the sender's own included) asynchronously, on the hub's
// one delivery thread, with the sender's credentials as given at connect time; method calls reach the
// object exported by the destination's owner; names are owned one connection at a time. A connection that
// leaves is announced with the daemon's NameOwnerChanged signal, as on a real bus.
//
//   auto hub = platform::ipc::FakeBusHub::make();
//   auto agent = hub->connect({getuid(), 4242});
//   auto stranger = hub->connect({getuid() + 1, 999});
namespace platform::ipc {

class FakeBus;

class FakeBusHub final : public std::enable_shared_from_this<FakeBusHub> {
 public:
  static std::shared_ptr<FakeBusHub> make();
  ~FakeBusHub();

  FakeBusHub(const FakeBusHub&) = delete;
  FakeBusHub& operator=(const FakeBusHub&) = delete;

  std::shared_ptr<FakeBus> connect(PeerCredentials credentials);

  // Waits until everything sent so far has been delivered.
  void drain();

 private:
  friend class FakeBus;
  struct Subscription;
  struct Object;

  FakeBusHub();
  void runTasks();
  // Runs the task on the delivery thread and waits for it (inline when already there).
  void runSync(std::function<void()> task);
  void post(std::function<void()> task);
  bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  // Delivery thread only.
  void deliver(SignalMessage message);
  void announceGone(const std::string& name, const std::string& oldOwner);
  std::optional<std::string> ownerOf(const std::string& name) const;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;

  // Delivery thread only.
  std::uint64_t nextId_ = 1;
  std::map<std::string, PeerCredentials> connections_;  // unique name -> credentials
  std::map<std::string, std::string> names_;            // well-known name -> unique name
  std::map<std::uint64_t, std::shared_ptr<Subscription>> subscriptions_;
  std::map<std::uint64_t, std::shared_ptr<Object>> objects_;

  std::thread thread_;  // last: starts once everything above exists
};

class FakeBus final : public Bus, public std::enable_shared_from_this<FakeBus> {
 public:
  FakeBus(std::shared_ptr<FakeBusHub> hub, std::string uniqueName);
  ~FakeBus() override;

  std::string uniqueName() const override { return uniqueName_; }
  bool connected() const override { return connected_; }
  // Leaves the bus: names are released, subscriptions and objects removed; later operations fail.
  void disconnect();

  bool emitSignal(const std::string& path,
                  const std::string& interface,
                  const std::string& member,
                  std::vector<BusValue> arguments) override;
  std::unique_ptr<BusRegistration> subscribeSignal(SignalMatch match, SignalHandler handler) override;
  MethodResult call(const MethodCall& call, std::chrono::milliseconds timeout) override;
  void callAsync(const MethodCall& call, std::chrono::milliseconds timeout, ReplyHandler done) override;
  std::optional<std::string> nameOwner(const std::string& name) override;
  std::optional<PeerCredentials> credentials(const std::string& name) override;
  bool requestName(const std::string& name) override;
  std::unique_ptr<BusRegistration> exportObject(const std::string& path,
                                                const std::string& interface,
                                                MethodHandler handler) override;
  std::unique_ptr<BusRegistration> exportDeferredObject(const std::string& path,
                                                        const std::string& interface,
                                                        DeferredMethodHandler handler) override;

 private:
  std::unique_ptr<BusRegistration> addObject(const std::string& path,
                                             const std::string& interface,
                                             MethodHandler handler,
                                             DeferredMethodHandler deferredHandler);
  // Delivery thread: the object that answers `call`, or the error to answer with.
  std::shared_ptr<FakeBusHub::Object> target(const MethodCall& call, MethodResult& error);

  std::shared_ptr<FakeBusHub> hub_;
  const std::string uniqueName_;
  std::atomic<bool> connected_{true};
};

}  // namespace platform::ipc
