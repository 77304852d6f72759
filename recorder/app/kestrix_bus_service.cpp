#include "recorder/app/kestrix_bus_service.h"

#include "base/log/log.h"
#include "base/overloaded.h"

namespace kestrix {

namespace ipc = platform::ipc;

namespace {

constexpr std::string_view kComponent = "Kestrix";

ipc::MethodResult answer(std::vector<ipc::BusValue> values = {}) {
  return ipc::MethodResult{{}, {}, std::move(values)};
}

using orvanta::Overloaded;

}  // namespace

KestrixBusService::KestrixBusService(Options options) : options_(std::move(options)) {}

KestrixBusService::~KestrixBusService() {
  object_.reset();
  departures_.reset();
}

std::shared_ptr<KestrixBusService> KestrixBusService::start(Options options) {
  auto service = std::shared_ptr<KestrixBusService>(new KestrixBusService(std::move(options)));
  auto& bus = *service->options_.bus;
  std::weak_ptr<KestrixBusService> weak = service;
  service->departures_ =
      bus.subscribeSignal({ipc::kBusDaemonPath, ipc::kBusDaemonName, ipc::kNameOwnerChanged},
                          [weak](const ipc::SignalMessage& signal) {
                            auto self = weak.lock();
                            if (!self || signal.sender != ipc::kBusDaemonName ||
                                signal.arguments.size() != 3 || !signal.arguments[0].isText() ||
                                !signal.arguments[2].isText() || !signal.arguments[2].asText().empty())
                              return;
                            auto name = signal.arguments[0].asText();
                            self->options_.check.forget(name);
                            self->options_.mainQueue([weak, name] {
                              if (auto service = weak.lock())
                                service->clientLeft(name);
                            });
                          });
  service->object_ = bus.exportDeferredObject(
      protocol::kObjectPath, protocol::kInterface,
      [weak](const ipc::IncomingCall& call, std::shared_ptr<ipc::DeferredReply> reply) {
        if (auto self = weak.lock())
          self->onCall(call, std::move(reply));
      });
  if (!service->object_ || !service->departures_) {
    platform::log(platform::LogLevel::error, kComponent, "Cannot serve the recorder's object on the bus");
    return nullptr;
  }
  if (!bus.requestName(protocol::kServiceName)) {
    platform::log(platform::LogLevel::error, kComponent,
                  std::string("Cannot own the name ") + protocol::kServiceName + ": another recorder runs");
    return nullptr;
  }
  platform::log(platform::LogLevel::info, kComponent, std::string("Serving ") + protocol::kServiceName);
  return service;
}

// Bus thread: the caller and the arguments are checked here, the work is done on the main queue.
void KestrixBusService::onCall(const ipc::IncomingCall& call, std::shared_ptr<ipc::DeferredReply> reply) {
  // The bus is asked about a caller only at its first call: the identity found then is kept.
  const auto& bus = options_.bus;
  if (auto refusal = options_.check.refusal(call.sender, [&] { return bus->credentials(call.sender); })) {
    platform::log(platform::LogLevel::warning, kComponent,
                  "Refusing " + call.member + " from " + call.sender + ": " + *refusal);
    reply->send(ipc::MethodResult::failure(ipc::kErrorAccessDenied, "not allowed to use the recorder"));
    return;
  }
  std::string error = "the message could not be read";
  auto decoded = call.argumentsRead ? protocol::decodeCall(call.member, call.arguments, error) : std::nullopt;
  if (!decoded) {
    platform::log(platform::LogLevel::warning, kComponent,
                  "Refusing a call from " + call.sender + ": " + error);
    reply->send(ipc::MethodResult::failure(
        call.member.empty() ? ipc::kErrorUnknownMethod : ipc::kErrorInvalidArgs, error));
    return;
  }
  // An input event is timed and answered on arrival: the main queue may be busy reading an element (a
  // click that moves the focus), and a press and its release timed after that wait would seem too far
  // apart to be one click. Its answer carries nothing the caller waits for.
  std::optional<int64_t> receivedAt;
  if (std::holds_alternative<protocol::ProcessEvent>(*decoded)) {
    if (options_.timestamp)
      receivedAt = options_.timestamp();
    reply->send(answer());
    reply = nullptr;
  }
  std::weak_ptr<KestrixBusService> weak = weak_from_this();
  options_.mainQueue([weak, sender = call.sender, call = std::move(*decoded), reply, receivedAt]() mutable {
    if (auto self = weak.lock())
      self->perform(sender, std::move(call), reply, receivedAt);
    else if (reply)
      reply->send(ipc::MethodResult::failure(ipc::kErrorFailed, "the recorder is ending"));
  });
}

void KestrixBusService::perform(const std::string& sender,
                                protocol::KestrixCall call,
                                const std::shared_ptr<ipc::DeferredReply>& reply,
                                std::optional<int64_t> receivedAt) {
  auto& client = clients_[sender];
  if (!client) {
    client = EnhancedLogging::make(options_.makeService());
    platform::log(platform::LogLevel::info, kComponent,
                  "ServiceDelegate.listener -> New Connecttion Created");
  }
  std::visit(Overloaded{
                 [&](protocol::StartLogging& start) {
                   client->startLogging(
                       start.sessionId, std::move(start.urls), std::move(start.apps),
                       [&](bool started) { reply->send(answer({ipc::BusValue::boolean(started)})); });
                 },
                 [&](protocol::StopLogging&) {
                   client->stopLogging(
                       [reply](bool synced) { reply->send(answer({ipc::BusValue::boolean(synced)})); });
                 },
                 [&](protocol::SubscribeForNewChunk& subscribe) {
                   std::weak_ptr<KestrixBusService> weak = weak_from_this();
                   std::weak_ptr<EnhancedLogging> target = client;
                   client->subscribeForNewChunk([weak, sender, path = subscribe.receiverPath, target](
                                                    int64_t id, const std::vector<nlohmann::json>& events,
                                                    const std::string& json, bool isLast) {
                     if (auto self = weak.lock())
                       self->deliverChunk(sender, path, target, {id, events, json, isLast});
                   });
                   reply->send(answer());
                 },
                 [&](protocol::MarkChunkSynced& mark) {
                   client->markChunkSynced(mark.chunkId, mark.success);
                   reply->send(answer());
                 },
                 [&](protocol::Pause&) {
                   client->pause();
                   reply->send(answer());
                 },
                 [&](protocol::Resume&) {
                   client->resume();
                   reply->send(answer());
                 },
                 [&](protocol::SetSharedDisplay& display) {
                   client->setSharedDisplay(display.displayID);
                   reply->send(answer());
                 },
                 [&](protocol::ProcessEvent& event) {
                   client->processEvent(event.isLocal, event.eventType, event.x, event.y, event.marker,
                                        event.characters, receivedAt);
                   if (reply)
                     reply->send(answer());
                 },
                 [&](protocol::LogRemoteCommand& command) {
                   client->logRemoteCommand(command.cli, command.role, command.command, command.details);
                   reply->send(answer());
                 },
             },
             call);
}

void KestrixBusService::deliverChunk(const std::string& client,
                                     const std::string& receiverPath,
                                     const std::weak_ptr<EnhancedLogging>& target,
                                     protocol::ChunkDelivery chunk) {
  const auto id = chunk.chunkId;
  auto mainQueue = options_.mainQueue;
  options_.bus->callAsync(
      {client, receiverPath, protocol::kReceiverInterface, protocol::kNewChunk, protocol::encodeChunk(chunk)},
      kChunkAnswerTimeout, [mainQueue, target, id](const ipc::MethodResult& result) {
        std::optional<bool> synced;
        if (!result.ok()) {
          platform::log(platform::LogLevel::warning, kComponent,
                        "Chunk " + std::to_string(id) + " was not taken: " + result.errorName);
          synced = false;
        } else if (result.arguments.size() == 1 && result.arguments[0].type() == 'b') {
          synced = result.arguments[0].asBoolean();
        } else if (!result.arguments.empty()) {
          platform::log(platform::LogLevel::warning, kComponent,
                        "Chunk " + std::to_string(id) + " was answered with (" +
                            ipc::signatureOf(result.arguments) + "); counted as not synced");
          synced = false;
        }
        // No value: the client acknowledges later with MarkChunkSynced.
        if (!synced)
          return;
        mainQueue([target, id, success = *synced] {
          if (auto client = target.lock())
            client->markChunkSynced(id, success);
        });
      });
}

void KestrixBusService::clientLeft(const std::string& name) {
  auto found = clients_.find(name);
  if (found == clients_.end())
    return;
  auto client = std::move(found->second);
  clients_.erase(found);
  platform::log(platform::LogLevel::info, kComponent, "The client " + name + " left");
  client->clientGone();
  if (clients_.empty() && options_.onIdle)
    options_.onIdle();
}

}  // namespace kestrix
