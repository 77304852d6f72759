#include "client/collaboration/dbus_recorder_connector.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <utility>

#include "client/logging/logging.h"
#include "recorder/protocol/kestrix_protocol.h"

namespace orvanta {
namespace {

namespace ipc = platform::ipc;
namespace protocol = kestrix::protocol;
using namespace std::chrono_literals;

ApplicationLogger& dbusRecorderConnectorLogger() {
  return Logging::shared().logger();
}

std::optional<std::string> procExecutable(pid_t pid) {
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error)
    return std::nullopt;
  return target.string();
}

class DbusRecorderConnection final : public RecorderConnection,
                                     public std::enable_shared_from_this<DbusRecorderConnection> {
 public:
  DbusRecorderConnection(std::shared_ptr<ipc::Bus> bus, std::string owner, std::string receiverPath)
      : bus_(std::move(bus)), owner_(std::move(owner)), receiverPath_(std::move(receiverPath)) {}

  ~DbusRecorderConnection() override { invalidate(); }

  bool open(std::function<void()> onInterrupted) {
    std::weak_ptr<DbusRecorderConnection> weak = weak_from_this();
    ownerWatch_ = bus_->subscribeSignal(
        {"/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged"},
        [weak, onInterrupted](const ipc::SignalMessage& signal) {
          auto self = weak.lock();
          if (!self || signal.arguments.size() != 3 || signal.sender != "org.freedesktop.DBus")
            return;
          // Only the daemon's own announcement counts; the recorder's owner leaving ends this connection.
          if (signal.arguments[0].asText() != protocol::kServiceName ||
              signal.arguments[1].asText() != self->owner_)
            return;
          if (self->closed_.exchange(true))
            return;
          self->release();
          if (onInterrupted)
            onInterrupted();
        });
    receiver_ = bus_->exportDeferredObject(
        receiverPath_, protocol::kReceiverInterface,
        [weak](const ipc::IncomingCall& call, std::shared_ptr<ipc::DeferredReply> reply) {
          auto self = weak.lock();
          if (!self || call.sender != self->owner_ || call.member != protocol::kNewChunk) {
            reply->send(ipc::MethodResult::failure(ipc::kErrorFailed, "not the recorder"));
            return;
          }
          std::string error;
          auto chunk = protocol::decodeChunk(call.arguments, error);
          if (!chunk) {
            dbusRecorderConnectorLogger().error(kLogComponentName,
                                                "A chunk from the recorder could not be read: " + error);
            reply->send(ipc::MethodResult::failure(ipc::kErrorFailed, error));
            return;
          }
          // Acknowledged later with MarkChunkSynced.
          reply->send(ipc::MethodResult{});
          ChunkHandler handler;
          {
            std::lock_guard lock(self->mutex_);
            handler = std::exchange(self->chunkHandler_, nullptr);
          }
          if (!handler)
            return;
          RecorderChunk delivered;
          delivered.chunkId = chunk->chunkId;
          delivered.isLast = chunk->isLast;
          for (const auto& event : chunk->events)
            delivered.events.push_back(nlohmann::ordered_json::parse(event.dump()));
          handler(delivered);
        });
    return ownerWatch_ && receiver_;
  }

  void startLogging(const std::string& sessionId,
                    const std::vector<std::string>& urls,
                    const std::vector<std::string>& apps,
                    Reply reply) override {
    send(protocol::StartLogging{sessionId, urls, apps}, std::move(reply));
  }
  void stopLogging(Reply reply) override { send(protocol::StopLogging{}, std::move(reply), 60s); }
  void subscribeForNewChunk(ChunkHandler handler) override {
    {
      std::lock_guard lock(mutex_);
      chunkHandler_ = std::move(handler);
    }
    send(protocol::SubscribeForNewChunk{receiverPath_}, nullptr);
  }
  void markChunkSynced(int64_t chunkId, bool success) override {
    send(protocol::MarkChunkSynced{chunkId, success}, nullptr);
  }
  void pause() override { send(protocol::Pause{}, nullptr); }
  void resume() override { send(protocol::Resume{}, nullptr); }
  void setSharedDisplay(uint32_t displayId) override { send(protocol::SetSharedDisplay{displayId}, nullptr); }
  void processEvent(bool isLocal,
                    uint64_t eventType,
                    double x,
                    double y,
                    int64_t marker,
                    const std::string& characters) override {
    send(protocol::ProcessEvent{isLocal, eventType, x, y, marker, characters}, nullptr);
  }
  void logRemoteCommand(const std::string& cli,
                        const std::string& role,
                        const std::string& command,
                        const std::string& details) override {
    send(protocol::LogRemoteCommand{cli, role, command, details}, nullptr);
  }
  void invalidate() override {
    closed_ = true;
    release();
  }

 private:
  static constexpr const char* kLogComponentName = DbusRecorderConnector::kLogComponent;

  void release() {
    std::unique_ptr<ipc::BusRegistration> watch;
    std::unique_ptr<ipc::BusRegistration> receiver;
    {
      std::lock_guard lock(mutex_);
      watch = std::move(ownerWatch_);
      receiver = std::move(receiver_);
      chunkHandler_ = nullptr;
    }
  }

  void send(const protocol::KestrixCall& call, Reply reply, std::chrono::milliseconds timeout = 25s) {
    if (closed_) {
      if (reply)
        reply(false);
      return;
    }
    ipc::MethodCall message{owner_, protocol::kObjectPath, protocol::kInterface, protocol::memberName(call),
                            protocol::encodeArguments(call)};
    bus_->callAsync(message, timeout, [reply = std::move(reply)](const ipc::MethodResult& result) {
      if (!result.ok())
        dbusRecorderConnectorLogger().error(
            kLogComponentName,
            "XPC Service failed to start: " + result.errorName + " " + result.errorMessage);
      if (!reply)
        return;
      reply(result.ok() && result.arguments.size() == 1 && result.arguments[0].type() == 'b' &&
            result.arguments[0].asBoolean());
    });
  }

  const std::shared_ptr<ipc::Bus> bus_;
  const std::string owner_;
  const std::string receiverPath_;
  std::atomic<bool> closed_{false};
  std::mutex mutex_;
  std::unique_ptr<ipc::BusRegistration> ownerWatch_;
  std::unique_ptr<ipc::BusRegistration> receiver_;
  ChunkHandler chunkHandler_;
};

}  // namespace

DbusRecorderConnector::DbusRecorderConnector(Options options) : options_(std::move(options)) {
  if (!options_.executableOf)
    options_.executableOf = procExecutable;
}

std::shared_ptr<RecorderConnection> DbusRecorderConnector::connect(std::function<void()> onInterrupted) {
  auto bus = options_.bus;
  if (!bus || !bus->connected()) {
    dbusRecorderConnectorLogger().error(kLogComponent,
                                        "XPC Service failed to start: there is no session bus");
    return nullptr;
  }
  // Bus activation starts the recorder when it does not run yet.
  if (!bus->nameOwner(protocol::kServiceName)) {
    bus->call({"org.freedesktop.DBus",
               "/org/freedesktop/DBus",
               "org.freedesktop.DBus",
               "StartServiceByName",
               {ipc::BusValue::string(protocol::kServiceName), ipc::BusValue::uint32(0)}},
              10s);
  }
  const auto owner = bus->nameOwner(protocol::kServiceName);
  if (!owner) {
    dbusRecorderConnectorLogger().error(kLogComponent,
                                        "XPC Service failed to start: the recorder does not run");
    return nullptr;
  }
  const auto credentials = bus->credentials(*owner);
  const auto executable = credentials ? options_.executableOf(credentials->pid) : std::nullopt;
  if (!credentials || credentials->uid != options_.uid || !executable ||
      *executable != options_.recorderExecutable) {
    dbusRecorderConnectorLogger().error(kLogComponent, "The recorder's name is owned by another program (" +
                                                           executable.value_or(std::string("unknown")) +
                                                           "); the link is refused");
    return nullptr;
  }
  auto connection = std::make_shared<DbusRecorderConnection>(
      bus, *owner,
      "/com/orvanta/RecorderChunks/" + std::to_string(getpid()) + "_" + std::to_string(++nextReceiver_));
  if (!connection->open(std::move(onInterrupted))) {
    dbusRecorderConnectorLogger().error(
        kLogComponent, "XPC Service failed to start: the chunk receiver could not be exported");
    return nullptr;
  }
  return connection;
}

}  // namespace orvanta
