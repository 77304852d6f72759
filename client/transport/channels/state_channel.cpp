#include "client/transport/channels/state_channel.h"

#include <charconv>
#include <chrono>
#include <numeric>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kStateChannelComponent = "State Channel";
constexpr std::string_view kSource = "test";

ApplicationLogger& stateChannelLogger() {
  return Logging::shared().logger();
}

// The "focus-on-chat" of the shared data: absent when the entry is absent; an entry that is not an object
// holding a Bool "value" is an error.
struct StateValueError {
  std::string description;
};

std::optional<bool> decodeFocusOnChat(const Channel::Json& shared, StateValueError& error) {
  const auto entry = shared.find("focus-on-chat");
  if (entry == shared.end() || entry->is_null())
    return std::nullopt;
  if (!entry->is_object()) {
    error.description = "\"focus-on-chat\" is not an object";
    return std::nullopt;
  }
  const auto value = entry->find("value");
  if (value == entry->end() || !value->is_boolean()) {
    error.description = "\"focus-on-chat\" has no Bool \"value\"";
    return std::nullopt;
  }
  return value->get<bool>();
}

SocketCompletion reportTo(StateChannel::Completion completion) {
  return [completion = std::move(completion)](const Channel::Json& items) {
    if (completion)
      completion(StateChannel::acknowledged(items));
  };
}

}  // namespace

StateChannel::StateChannel(std::weak_ptr<ServiceProvider> services, std::shared_ptr<Scheduler> clock)
    : Channel(ChannelName::State, std::move(services)),
      clock_(clock ? std::move(clock) : Scheduler::system()) {}

bool StateChannel::acknowledged(const Json& items) {
  return !(items.is_array() && !items.empty() && items[0].is_string() && items[0] == "NO ACK");
}

std::string StateChannel::bandwidthText(double mean) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, mean);
  return std::string(buffer, result.ptr) + " kB/s";
}

double StateChannel::nowSeconds() const {
  return std::chrono::duration<double>(clock_->now().time_since_epoch()).count();
}

void StateChannel::saveFocusOnChat(bool focusOnChat) {
  stateChannelLogger().debug(kStateChannelComponent,
                             std::string("Save focus on chat value ") + (focusOnChat ? "true" : "false"));
  requestSet("focus-on-chat", focusOnChat, std::nullopt, std::string(kSource), {});
}

void StateChannel::sendHostBandwidth() {
  const auto sentTime = sentTilesSentTime_.get();
  if (!sentTime)
    return;
  const double now = nowSeconds();
  if (!(now - *sentTime > kBandwidthInterval))
    return;
  const auto mean = sentTilesMean();
  // An empty window has no mean; publishing it would read "nan kB/s".
  if (!mean)
    return;
  const std::string text = bandwidthText(*mean);
  requestSet(std::nullopt, Json{{"hostBandwidth", text}}, std::nullopt, std::string(kSource),
             [number = text.substr(0, text.size() - 5)](const Json& items) {
               stateChannelLogger().trace(kStateChannelComponent, "request-set hostBandwidth " + number +
                                                                      " kbps. response: " + items.dump());
             });
  sentTilesSentTime_.set(now);
}

void StateChannel::sendStreamPausedState(Completion completion) {
  requestSet(std::nullopt, Json{{"room", "open"}, {"stream", "paused"}, {"broadcast", "paused"}},
             std::nullopt, std::string(kSource), reportTo(std::move(completion)));
}

void StateChannel::sendStreamState(Completion completion) {
  requestSet(std::nullopt, Json{{"room", "open"}, {"stream", "broadcasting"}, {"broadcast", "live"}},
             std::nullopt, std::string(kSource), reportTo(std::move(completion)));
}

void StateChannel::sendRcInterruptPolicy(bool interrupt, Completion completion) {
  requestSet(std::nullopt, Json{{"rcinterrupt", interrupt}}, std::nullopt, std::string(kSource),
             reportTo(std::move(completion)));
}

void StateChannel::applySharedData(const Json& sharedData) {
  StateValueError error;
  const std::optional<bool> focusOnChat =
      sharedData.is_object() ? decodeFocusOnChat(sharedData, error) : std::nullopt;
  if (!sharedData.is_object())
    error.description = "the shared data is not a dictionary";
  if (!error.description.empty()) {
    stateChannelLogger().error(kStateChannelComponent, "Error decoding server message: " + error.description);
    return;
  }
  if (auto delegate = stateDelegate())
    delegate->insertFocusOnChat(focusOnChat.value_or(true));
}

void StateChannel::markStreamStarted() {
  sentTilesSentTime_.set(nowSeconds());
}

void StateChannel::addSentTilesSample(double kilobytesPerSecond) {
  std::lock_guard guard(samplesLock_);
  sentTilesSamples_.push_back(kilobytesPerSecond);
  while (sentTilesSamples_.size() > kBandwidthWindow)
    sentTilesSamples_.pop_front();
}

std::optional<double> StateChannel::sentTilesMean() const {
  std::lock_guard guard(samplesLock_);
  if (sentTilesSamples_.empty())
    return std::nullopt;
  return std::accumulate(sentTilesSamples_.begin(), sentTilesSamples_.end(), 0.0) /
         static_cast<double>(sentTilesSamples_.size());
}

void StateChannel::childSubscribeHandler(const Json& data) {
  stateChannelLogger().debug(kStateChannelComponent, "childSubscribeHandler: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  const auto shared = data[1].find("sharedData");
  if (shared == data[1].end() || !shared->is_object())
    return;
  applySharedData(*shared);
}

void StateChannel::pubEventHandler(const Json& data, const Ack&) {
  stateChannelLogger().debug(kStateChannelComponent, "Data from chat info: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  const auto stream = data[1].find("stream");
  if (stream == data[1].end() || !stream->is_object())
    return;
  const auto value = stream->find("value");
  if (value == stream->end() || !value->is_string())
    return;
  auto delegate = stateDelegate();
  if (!delegate)
    return;
  if (*value == "paused")
    delegate->streamPaused();
  else if (*value == "broadcasting")
    delegate->streamResumed();
}

}  // namespace orvanta
