#pragma once

// What the channel harnesses share: a registry with a fake socket for the channels, and one call that hands
// the server's input to a channel every way the session connection can: as the items of each routed event
// (the channel's wire name first, as the socket delivers them), as the handlers' own data and as the answer
// to the channel's subscription.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/bounded_json.h"
#include "client/transport/channel_test_registry.h"
#include "client/transport/channels/channel.h"
#include "tests/fuzz/fuzz_support.h"

namespace orvanta::fuzz {

using ChannelJson = platform::socketio::Json;

// The input as JSON, discarded when it is none (or nests too deeply to be taken from the network at all).
inline ChannelJson channelInput(const uint8_t* data, size_t size) {
  return parseBoundedJSON<ChannelJson>(text(data, size));
}

// A registry made once for the whole run (its threads end with the process); its fake socket takes every
// emit, which the harness forgets after each input.
inline test::ChannelTestRegistry& channelRegistry() {
  static auto* registry = [] {
    auto* made = new test::ChannelTestRegistry();
    made->socket->manager = true;
    return made;
  }();
  return *registry;
}

// Hands `value` to `channel` every way the server can. `afterEach` runs after each hand-over, so a harness
// can check what one event did.
template <typename AfterEach>
void feedChannel(Channel& channel, const ChannelJson& value, AfterEach afterEach) {
  ChannelJson routed = ChannelJson::array({std::string(channel.wireName())});
  if (value.is_array()) {
    for (const auto& item : value)
      routed.push_back(item);
  } else {
    routed.push_back(value);
  }
  for (const char* event : {"pub", "removed", "add", "changed"}) {
    channel.handleEvent(event, routed, {});
    afterEach(event);
  }
  channel.pubEventHandler(value, {});
  afterEach("pub");
  channel.removedEventHandler(value, {});
  afterEach("removed");
  channel.handleSubscribeAck(value);
  afterEach("subscribe");
  // A subscription answer: no error, then the channel's options and shared data.
  channel.handleSubscribeAck(ChannelJson::array({nullptr, value}));
  afterEach("subscribe");
  channelRegistry().socket->clearEmitted();
}

// The harness's channel, made once in the shared registry and kept for the run.
template <typename ChannelT>
ChannelT& sharedChannel() {
  static auto* channel = channelRegistry().make<ChannelT>().get();
  return *channel;
}

// The harness's delegate, made once and handed to `channel` by `attach(channel, delegate)`; kept for the run
// (the channel holds it weakly).
template <typename DelegateT, typename ChannelT, typename Attach>
DelegateT& sharedDelegate(ChannelT& channel, Attach attach) {
  static auto* delegate = [&] {
    auto made = std::make_shared<DelegateT>();
    attach(channel, made);
    return new std::shared_ptr<DelegateT>(std::move(made));
  }();
  return **delegate;
}

// The body of a channel harness: the input as JSON (text that is none is skipped) fed to `channel`, with
// `afterEach(event)` checking what each hand-over did.
template <typename AfterEach>
int fuzzChannel(Channel& channel, const uint8_t* data, size_t size, AfterEach afterEach) {
  const auto value = channelInput(data, size);
  if (!value.is_discarded())
    feedChannel(channel, value, afterEach);
  return 0;
}

}  // namespace orvanta::fuzz

// Each channel harness is a program of its own that includes this header once: this is its only start-up.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  return 0;
}
