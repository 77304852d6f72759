#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ipc/bus.h"
#include "platform/ipc/sdbus_values.h"
#include "base/log/log.h"

namespace platform::ipc {

namespace {

constexpr std::string_view kComponent = "D-Bus";
constexpr const char* kDaemon = "org.freedesktop.DBus";
constexpr const char* kDaemonPath = "/org/freedesktop/DBus";

std::string errorText(int code) {
  return std::strerror(code < 0 ? -code : code);
}

std::string text(const char* value) {
  return value != nullptr ? value : "";
}

std::uint64_t microseconds(std::chrono::milliseconds timeout) {
  return timeout.count() <= 0 ? 1 : static_cast<std::uint64_t>(timeout.count()) * 1000;
}

MethodResult resultOf(sd_bus_message* reply) {
  if (sd_bus_message_is_method_error(reply, nullptr)) {
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    return MethodResult::failure(error != nullptr && error->name != nullptr ? error->name : kErrorFailed,
                                 error != nullptr ? text(error->message) : "");
  }
  auto arguments = sdbus::readValues(reply);
  if (!arguments)
    return MethodResult::failure(kErrorFailed, arguments.error().message);
  MethodResult result;
  result.arguments = *std::move(arguments);
  return result;
}

class Core;

// A signal match or an exported object, owned by the core and touched only on the bus thread.
struct Slot final {
  Core* core = nullptr;
  sd_bus_slot* slot = nullptr;
  SignalHandler signalHandler;
  MethodHandler methodHandler;
  DeferredMethodHandler deferredHandler;
  std::string interface;

  ~Slot() { sd_bus_slot_unref(slot); }
};

struct PendingCall final {
  Core* core = nullptr;
  std::uint64_t id = 0;
  ReplyHandler done;
};

// The connection and its thread. Every use of the sd-bus object happens on that thread: other threads hand
// it tasks and wait for their results. The thread keeps the core alive, so the connection may be released
// anywhere, even inside one of its own handlers.
class Core final : public std::enable_shared_from_this<Core> {
 public:
  Core(sd_bus* bus, int wakeFd, std::string uniqueName)
      : bus_(bus), wakeFd_(wakeFd), uniqueName_(std::move(uniqueName)) {}

  ~Core() { close(wakeFd_); }

  void start() {
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([self = shared_from_this(), &started] {
      self->threadId_ = std::this_thread::get_id();
      started.set_value();
      self->run();
    });
    ready.wait();
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    if (!thread_.joinable())
      return;
    if (onThread())
      thread_.detach();
    else
      thread_.join();
  }

  bool onThread() const { return std::this_thread::get_id() == threadId_; }
  const std::string& uniqueName() const { return uniqueName_; }
  bool connected() const { return connected_; }

  // Runs the task on the bus thread (inline when already there) and returns its result, or `failure` when
  // the connection is gone.
  template <typename R, typename F>
  R run(F task, R failure) {
    if (onThread())
      return connected_ ? task() : std::move(failure);
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || finished_)
        return failure;
      tasks_.push_back([promise, task = std::move(task)]() mutable { promise->set_value(task()); });
    }
    wake();
    try {
      return future.get();
    } catch (const std::future_error&) {
      return failure;
    }
  }

  // Runs the task on the bus thread without waiting (inline when already there). False when the connection
  // is gone; the task is then dropped unrun.
  bool post(std::function<void()> task) {
    if (onThread()) {
      if (!connected_)
        return false;
      task();
      return true;
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || finished_)
        return false;
      tasks_.push_back(std::move(task));
    }
    wake();
    return true;
  }

  // --- bus-thread operations ---

  bool emit(const std::string& path,
            const std::string& interface,
            const std::string& member,
            const std::vector<BusValue>& arguments) {
    sd_bus_message* message = nullptr;
    int result = sd_bus_message_new_signal(bus_, &message, path.c_str(), interface.c_str(), member.c_str());
    if (result < 0) {
      log(LogLevel::error, kComponent,
          "Cannot make signal " + interface + "." + member + ": " + errorText(result));
      return false;
    }
    auto appended = sdbus::appendValues(message, arguments);
    bool sent = appended.has_value();
    if (!sent) {
      log(LogLevel::error, kComponent,
          "Cannot send signal " + interface + "." + member + ": " + appended.error().message);
    } else if ((result = sd_bus_send(bus_, message, nullptr)) < 0) {
      log(LogLevel::error, kComponent,
          "Cannot send signal " + interface + "." + member + ": " + errorText(result));
      sent = false;
    }
    sd_bus_message_unref(message);
    return sent;
  }

  std::uint64_t addMatch(const SignalMatch& match, SignalHandler handler) {
    auto slot = std::make_unique<Slot>();
    slot->core = this;
    slot->signalHandler = std::move(handler);
    int result = sd_bus_match_signal(bus_, &slot->slot, nullptr, match.path.c_str(), match.interface.c_str(),
                                     match.member.empty() ? nullptr : match.member.c_str(), &Core::onSignal,
                                     slot.get());
    if (result < 0) {
      log(LogLevel::error, kComponent,
          "Cannot subscribe to " + match.interface + "." + match.member + ": " + errorText(result));
      return 0;
    }
    return keep(std::move(slot));
  }

  std::uint64_t addObject(const std::string& path,
                          const std::string& interface,
                          MethodHandler handler,
                          DeferredMethodHandler deferredHandler = {}) {
    auto slot = std::make_unique<Slot>();
    slot->core = this;
    slot->methodHandler = std::move(handler);
    slot->deferredHandler = std::move(deferredHandler);
    slot->interface = interface;
    int result = sd_bus_add_object(bus_, &slot->slot, path.c_str(), &Core::onMethodCall, slot.get());
    if (result < 0) {
      log(LogLevel::error, kComponent, "Cannot export " + path + ": " + errorText(result));
      return 0;
    }
    return keep(std::move(slot));
  }

  void removeSlot(std::uint64_t id) { slots_.erase(id); }

  MethodResult callHere(const MethodCall& call, std::chrono::milliseconds timeout) {
    sd_bus_message* message = nullptr;
    if (auto failure = makeCall(call, message))
      return *failure;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int code = sd_bus_call(bus_, message, microseconds(timeout), &error, &reply);
    sd_bus_message_unref(message);
    MethodResult result;
    if (code < 0) {
      result = MethodResult::failure(error.name != nullptr ? error.name : kErrorFailed,
                                     error.message != nullptr ? error.message : errorText(code));
    } else {
      result = resultOf(reply);
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return result;
  }

  // Starts the call; the answer (or sd-bus's time-out error) fulfils the returned future on the bus thread.
  std::optional<std::future<MethodResult>> callAsync(const MethodCall& call,
                                                     std::chrono::milliseconds timeout) {
    auto promise = std::make_shared<std::promise<MethodResult>>();
    auto future = promise->get_future();
    if (!startCall(call, timeout, [promise](const MethodResult& result) { promise->set_value(result); }))
      return std::nullopt;
    return future;
  }

  // Starts the call; `done` runs on the bus thread with the answer. False (and `done` not kept) when the call
  // cannot be made.
  bool startCall(const MethodCall& call, std::chrono::milliseconds timeout, ReplyHandler done) {
    sd_bus_message* message = nullptr;
    if (makeCall(call, message))
      return false;
    auto pending = std::make_unique<PendingCall>();
    pending->core = this;
    pending->id = nextId_++;
    pending->done = std::move(done);
    int code =
        sd_bus_call_async(bus_, nullptr, message, &Core::onReply, pending.get(), microseconds(timeout));
    sd_bus_message_unref(message);
    if (code < 0) {
      log(LogLevel::warning, kComponent,
          "Cannot call " + call.interface + "." + call.member + ": " + errorText(code));
      return false;
    }
    auto id = pending->id;
    pendingCalls_.emplace(id, std::move(pending));
    return true;
  }

  // Answers a call kept by a deferred handler (once; later answers find nothing).
  void answerHeld(std::uint64_t id, const MethodResult& result) {
    auto held = heldCalls_.find(id);
    if (held == heldCalls_.end())
      return;
    sd_bus_message* message = held->second;
    heldCalls_.erase(held);
    if (sd_bus_message_get_expect_reply(message))
      sendReply(bus_, message, result);
    sd_bus_message_unref(message);
  }

  std::optional<std::uint32_t> daemonNumber(const char* member, const std::string& name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int code =
        sd_bus_call_method(bus_, kDaemon, kDaemonPath, kDaemon, member, &error, &reply, "s", name.c_str());
    std::optional<std::uint32_t> result;
    std::uint32_t number = 0;
    if (code >= 0 && sd_bus_message_read(reply, "u", &number) > 0)
      result = number;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return result;
  }

  std::optional<PeerCredentials> credentialsHere(const std::string& name) {
    auto uid = daemonNumber("GetConnectionUnixUser", name);
    auto pid = uid ? daemonNumber("GetConnectionUnixProcessID", name) : std::nullopt;
    if (!uid || !pid)
      return std::nullopt;
    return PeerCredentials{static_cast<uid_t>(*uid), static_cast<pid_t>(*pid)};
  }

  std::optional<std::string> nameOwnerHere(const std::string& name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int code = sd_bus_call_method(bus_, kDaemon, kDaemonPath, kDaemon, "GetNameOwner", &error, &reply, "s",
                                  name.c_str());
    std::optional<std::string> result;
    const char* owner = nullptr;
    if (code >= 0 && sd_bus_message_read(reply, "s", &owner) > 0 && owner != nullptr)
      result = owner;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return result;
  }

  bool requestNameHere(const std::string& name) {
    int code = sd_bus_request_name(bus_, name.c_str(), 0);
    if (code < 0)
      log(LogLevel::warning, kComponent, "Cannot own " + name + ": " + errorText(code));
    return code >= 0;
  }

 private:
  void wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
  }

  std::uint64_t keep(std::unique_ptr<Slot> slot) {
    auto id = nextId_++;
    slots_.emplace(id, std::move(slot));
    return id;
  }

  // Builds the call message; a failure result when it cannot be built.
  std::optional<MethodResult> makeCall(const MethodCall& call, sd_bus_message*& message) {
    int code = sd_bus_message_new_method_call(bus_, &message, call.destination.c_str(), call.path.c_str(),
                                              call.interface.c_str(), call.member.c_str());
    std::string error;
    if (code < 0) {
      error = errorText(code);
    } else if (auto appended = sdbus::appendValues(message, call.arguments); !appended) {
      error = appended.error().message;
      sd_bus_message_unref(message);
      message = nullptr;
    } else {
      return std::nullopt;
    }
    log(LogLevel::warning, kComponent, "Cannot call " + call.interface + "." + call.member + ": " + error);
    return MethodResult::failure(kErrorFailed, error);
  }

  static int onSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* slot = static_cast<Slot*>(userdata);
    SignalMessage signal;
    signal.sender = text(sd_bus_message_get_sender(message));
    signal.path = text(sd_bus_message_get_path(message));
    signal.interface = text(sd_bus_message_get_interface(message));
    signal.member = text(sd_bus_message_get_member(message));
    auto arguments = sdbus::readValues(message);
    signal.argumentsRead = arguments.has_value();
    if (arguments)
      signal.arguments = *std::move(arguments);
    else
      log(LogLevel::warning, kComponent,
          "Signal " + signal.interface + "." + signal.member + " from " + signal.sender +
              " is malformed: " + arguments.error().message);
    if (!signal.sender.empty())
      signal.senderCredentials = slot->core->credentialsHere(signal.sender);
    // A copy: the handler may remove its own registration, which destroys the slot.
    auto handler = slot->signalHandler;
    handler(signal);
    return 0;
  }

  static int onMethodCall(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* slot = static_cast<Slot*>(userdata);
    if (!sd_bus_message_is_method_call(message, slot->interface.c_str(), nullptr))
      return 0;
    IncomingCall call;
    call.sender = text(sd_bus_message_get_sender(message));
    call.path = text(sd_bus_message_get_path(message));
    call.interface = text(sd_bus_message_get_interface(message));
    call.member = text(sd_bus_message_get_member(message));
    auto arguments = sdbus::readValues(message);
    call.argumentsRead = arguments.has_value();
    if (arguments)
      call.arguments = *std::move(arguments);
    Core* core = slot->core;
    if (slot->deferredHandler) {
      auto id = core->nextId_++;
      core->heldCalls_.emplace(id, sd_bus_message_ref(message));
      auto handler = slot->deferredHandler;
      handler(call, std::make_shared<HeldReply>(core->weak_from_this(), id));
      return 1;
    }
    auto handler = slot->methodHandler;
    MethodResult result = handler(call);
    if (sd_bus_message_get_expect_reply(message))
      sendReply(core->bus_, message, result);
    return 1;
  }

  static void sendReply(sd_bus* bus, sd_bus_message* message, const MethodResult& result) {
    if (!result.ok()) {
      sd_bus_reply_method_errorf(message, result.errorName.c_str(), "%s", result.errorMessage.c_str());
      return;
    }
    sd_bus_message* reply = nullptr;
    if (sd_bus_message_new_method_return(message, &reply) >= 0) {
      if (auto appended = sdbus::appendValues(reply, result.arguments))
        sd_bus_send(bus, reply, nullptr);
      else
        sd_bus_reply_method_errorf(message, kErrorFailed, "%s", appended.error().message.c_str());
    }
    sd_bus_message_unref(reply);
  }

  // The reply a deferred handler sends later; it hands the answer to the bus thread.
  class HeldReply final : public DeferredReply {
   public:
    HeldReply(std::weak_ptr<Core> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
    ~HeldReply() override { send(MethodResult::failure(kErrorNoReply, "the service gave no answer")); }

    void send(MethodResult result) override {
      if (sent_.exchange(true))
        return;
      if (auto core = core_.lock())
        core->post([core, id = id_, result = std::move(result)] { core->answerHeld(id, result); });
    }

   private:
    std::weak_ptr<Core> core_;
    std::uint64_t id_;
    std::atomic<bool> sent_{false};
  };

  static int onReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* pending = static_cast<PendingCall*>(userdata);
    // Taken out first: `done` may start further calls.
    auto done = std::move(pending->done);
    pending->core->pendingCalls_.erase(pending->id);
    done(resultOf(reply));
    return 0;
  }

  void run() {
    for (;;) {
      std::deque<std::function<void()>> batch;
      {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
        if (stopping_ && batch.empty())
          break;
      }
      for (auto& task : batch)
        task();
      int result = 0;
      while ((result = sd_bus_process(bus_, nullptr)) > 0) {
      }
      if (result < 0) {
        log(LogLevel::warning, kComponent, "Lost the connection to the bus: " + errorText(result));
        break;
      }
      pollOnce();
    }
    finish();
  }

  void pollOnce() {
    int timeout = -1;
    std::uint64_t deadline = 0;
    if (sd_bus_get_timeout(bus_, &deadline) >= 0 && deadline != UINT64_MAX) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
      timeout = deadline <= nowUs
                    ? 0
                    : static_cast<int>(std::min<std::uint64_t>((deadline - nowUs + 999) / 1000, 60000));
    }
    int events = sd_bus_get_events(bus_);
    pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(events < 0 ? 0 : events), 0},
                     {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) {
      std::uint64_t count = 0;
      [[maybe_unused]] auto drained = read(wakeFd_, &count, sizeof count);
    }
  }

  void finish() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
      dropped.swap(tasks_);
    }
    connected_ = false;
    dropped.clear();  // their callers see a broken promise and fail
    slots_.clear();
    auto pending = std::move(pendingCalls_);
    pendingCalls_.clear();
    for (auto& [id, call] : pending)
      call->done(MethodResult::failure(kErrorDisconnected, "the connection to the bus was lost"));
    pending.clear();
    for (auto& [id, message] : heldCalls_)
      sd_bus_message_unref(message);
    heldCalls_.clear();
    sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
  }

  sd_bus* bus_;
  int wakeFd_;
  const std::string uniqueName_;
  std::thread thread_;
  std::thread::id threadId_;
  std::atomic<bool> connected_{true};

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool finished_ = false;

  // Bus thread only.
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::unique_ptr<Slot>> slots_;
  std::map<std::uint64_t, std::unique_ptr<PendingCall>> pendingCalls_;
  std::map<std::uint64_t, sd_bus_message*> heldCalls_;  // calls a deferred handler has yet to answer
};

class SlotRegistration final : public BusRegistration {
 public:
  SlotRegistration(std::weak_ptr<Core> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
  ~SlotRegistration() override {
    if (auto core = core_.lock()) {
      core->run(
          [&core = *core, id = id_] {
            core.removeSlot(id);
            return true;
          },
          false);
    }
  }

 private:
  std::weak_ptr<Core> core_;
  std::uint64_t id_;
};

class SdBusConnection final : public Bus {
 public:
  explicit SdBusConnection(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  ~SdBusConnection() override { core_->stop(); }

  std::string uniqueName() const override { return core_->uniqueName(); }
  bool connected() const override { return core_->connected(); }

  bool emitSignal(const std::string& path,
                  const std::string& interface,
                  const std::string& member,
                  std::vector<BusValue> arguments) override {
    return core_->run([&] { return core_->emit(path, interface, member, arguments); }, false);
  }

  std::unique_ptr<BusRegistration> subscribeSignal(SignalMatch match, SignalHandler handler) override {
    auto id = core_->run([&] { return core_->addMatch(match, std::move(handler)); }, std::uint64_t{0});
    if (id == 0)
      return nullptr;
    return std::make_unique<SlotRegistration>(core_, id);
  }

  MethodResult call(const MethodCall& call, std::chrono::milliseconds timeout) override {
    auto disconnected = MethodResult::failure(kErrorDisconnected, "not connected to the bus");
    if (core_->onThread())
      return core_->run([&] { return core_->callHere(call, timeout); }, disconnected);
    auto future = core_->run([&] { return core_->callAsync(call, timeout); },
                             std::optional<std::future<MethodResult>>());
    if (!future)
      return MethodResult::failure(kErrorFailed, "the call could not be made");
    // sd-bus answers a call that timed out itself; the margin only guards against a bus thread that hangs.
    if (future->wait_for(timeout + std::chrono::seconds(5)) != std::future_status::ready)
      return MethodResult::failure(kErrorNoReply, "no answer");
    try {
      return future->get();
    } catch (const std::future_error&) {
      return disconnected;
    }
  }

  void callAsync(const MethodCall& call, std::chrono::milliseconds timeout, ReplyHandler done) override {
    auto shared = std::make_shared<ReplyHandler>(std::move(done));
    bool posted = core_->post([core = core_.get(), call, timeout, shared] {
      if (!core->startCall(call, timeout, *shared))
        (*shared)(MethodResult::failure(kErrorFailed, "the call could not be made"));
    });
    if (!posted)
      (*shared)(MethodResult::failure(kErrorDisconnected, "not connected to the bus"));
  }

  std::optional<std::string> nameOwner(const std::string& name) override {
    return core_->run([&] { return core_->nameOwnerHere(name); }, std::optional<std::string>());
  }

  std::optional<PeerCredentials> credentials(const std::string& name) override {
    return core_->run([&] { return core_->credentialsHere(name); }, std::optional<PeerCredentials>());
  }

  bool requestName(const std::string& name) override {
    return core_->run([&] { return core_->requestNameHere(name); }, false);
  }

  std::unique_ptr<BusRegistration> exportObject(const std::string& path,
                                                const std::string& interface,
                                                MethodHandler handler) override {
    auto id =
        core_->run([&] { return core_->addObject(path, interface, std::move(handler)); }, std::uint64_t{0});
    if (id == 0)
      return nullptr;
    return std::make_unique<SlotRegistration>(core_, id);
  }

  std::unique_ptr<BusRegistration> exportDeferredObject(const std::string& path,
                                                        const std::string& interface,
                                                        DeferredMethodHandler handler) override {
    auto id = core_->run([&] { return core_->addObject(path, interface, {}, std::move(handler)); },
                         std::uint64_t{0});
    if (id == 0)
      return nullptr;
    return std::make_unique<SlotRegistration>(core_, id);
  }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

namespace {

orvanta::Expected<std::shared_ptr<Bus>> openBus(bool system) {
  const std::string which = system ? "system" : "session";
  auto fail = [](std::string why) { return orvanta::Error{std::move(why)}; };
  sd_bus* bus = nullptr;
  int code = system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
  if (code < 0)
    return fail("cannot connect to the " + which + " bus: " + errorText(code));
  const char* unique = nullptr;
  code = sd_bus_get_unique_name(bus, &unique);
  if (code < 0) {
    sd_bus_flush_close_unref(bus);
    return fail("the " + which + " bus did not accept us: " + errorText(code));
  }
  std::string uniqueName = text(unique);
  int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    sd_bus_flush_close_unref(bus);
    return fail("cannot make the bus thread's wake-up: " + errorText(errno));
  }
  auto core = std::make_shared<Core>(bus, wakeFd, std::move(uniqueName));
  core->start();
  return std::make_shared<SdBusConnection>(std::move(core));
}

}  // namespace

orvanta::Expected<std::shared_ptr<Bus>> openSessionBus() {
  return openBus(false);
}

orvanta::Expected<std::shared_ptr<Bus>> openSystemBus() {
  return openBus(true);
}

}  // namespace platform::ipc
