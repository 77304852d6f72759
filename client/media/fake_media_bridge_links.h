#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/media/media_bridge_links.h"

namespace orvanta {

// Records what the bridge sends on its channels; request-sets are acknowledged at once with `ackData`, or
// held until `acknowledgeAll` when `holdAcks` is set.
class FakeMediaChannels final : public MediaChannels {
 public:
  struct Publication {
    std::string channel;
    std::optional<std::string> key;
    nlohmann::json value;
    std::string source;
  };
  struct TileBatch {
    std::vector<MediaTile> tiles;
    double width = 0;
    double height = 0;
  };

  void sendSignalling(const std::string& name, const std::string& message) override {
    std::lock_guard<std::mutex> guard(lock_);
    signalling_.push_back(name + " " + message);
  }
  void requestSet(const std::string& channel,
                  std::optional<std::string> key,
                  nlohmann::json value,
                  const std::string& source,
                  Acknowledgement completion) override {
    std::optional<nlohmann::json> ack;
    {
      std::lock_guard<std::mutex> guard(lock_);
      publications_.push_back({channel, std::move(key), std::move(value), source});
      if (holdAcks_) {
        held_.push_back(std::move(completion));
        return;
      }
      ack = ackData_;
    }
    if (completion)
      completion(ack);
  }
  bool sendTiles(std::vector<MediaTile> tiles, double width, double height) override {
    std::function<void(const TileBatch&)> hook;
    TileBatch sent;
    bool refused = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      tiles_.push_back({std::move(tiles), width, height});
      hook = onTiles_;
      if (hook)
        sent = tiles_.back();
      refused = refuseTiles_;
    }
    if (hook)
      hook(sent);
    return !refused;
  }
  // Called with every batch as it is sent, on the sending thread: for what must be read at that moment.
  void onTiles(std::function<void(const TileBatch&)> hook) {
    std::lock_guard<std::mutex> guard(lock_);
    onTiles_ = std::move(hook);
  }
  // Batches are taken but reported as not gone out (a connection that holds too much).
  void setRefuseTiles(bool refuse) {
    std::lock_guard<std::mutex> guard(lock_);
    refuseTiles_ = refuse;
  }

  void setAckData(std::optional<nlohmann::json> data) {
    std::lock_guard<std::mutex> guard(lock_);
    ackData_ = std::move(data);
  }
  void setHoldAcks(bool hold) {
    std::lock_guard<std::mutex> guard(lock_);
    holdAcks_ = hold;
  }
  void acknowledgeAll() {
    std::vector<Acknowledgement> held;
    std::optional<nlohmann::json> ack;
    {
      std::lock_guard<std::mutex> guard(lock_);
      held.swap(held_);
      ack = ackData_;
    }
    for (auto& completion : held) {
      if (completion)
        completion(ack);
    }
  }
  std::vector<Publication> publications() const {
    std::lock_guard<std::mutex> guard(lock_);
    return publications_;
  }
  std::vector<std::string> signalling() const {
    std::lock_guard<std::mutex> guard(lock_);
    return signalling_;
  }
  std::vector<TileBatch> tiles() const {
    std::lock_guard<std::mutex> guard(lock_);
    return tiles_;
  }
  void logTranscript(const std::string& line) override {
    std::lock_guard<std::mutex> guard(lock_);
    transcript_.push_back(line);
  }
  std::vector<std::string> transcript() const {
    std::lock_guard<std::mutex> guard(lock_);
    return transcript_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Publication> publications_;
  std::vector<std::string> signalling_;
  std::vector<TileBatch> tiles_;
  std::vector<std::string> transcript_;
  std::function<void(const TileBatch&)> onTiles_;
  std::optional<nlohmann::json> ackData_;
  bool holdAcks_ = false;
  bool refuseTiles_ = false;
  std::vector<Acknowledgement> held_;
};

// A proxy manager with a settable proxy; resolutions complete at once unless `deferResolution` is set.
class FakeMediaProxySource final : public MediaProxySource {
 public:
  void resolveProxy(bool applyResult, std::function<void()> completion) override {
    std::function<void()> now;
    {
      std::lock_guard<std::mutex> guard(lock_);
      applyResults_.push_back(applyResult);
      if (defer_)
        pending_.push_back(std::move(completion));
      else
        now = std::move(completion);
    }
    if (now)
      now();
  }
  std::optional<MediaProxy> activeProxy() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return proxy_;
  }
  std::optional<MediaProxyCredentials> keychainProxyCredentials(const std::string& host) const override {
    std::lock_guard<std::mutex> guard(lock_);
    if (keychain_ && proxy_ && host == proxy_->host)
      return keychain_;
    return std::nullopt;
  }
  std::string userAgent() const override { return "mac/orvanta"; }

  void setProxy(std::optional<MediaProxy> proxy) {
    std::lock_guard<std::mutex> guard(lock_);
    proxy_ = std::move(proxy);
  }
  void setKeychain(std::optional<MediaProxyCredentials> credentials) {
    std::lock_guard<std::mutex> guard(lock_);
    keychain_ = std::move(credentials);
  }
  void deferResolution(bool defer) {
    std::lock_guard<std::mutex> guard(lock_);
    defer_ = defer;
  }
  void completeAll() {
    std::vector<std::function<void()>> pending;
    {
      std::lock_guard<std::mutex> guard(lock_);
      pending.swap(pending_);
    }
    for (auto& completion : pending)
      completion();
  }
  std::vector<bool> applyResults() const {
    std::lock_guard<std::mutex> guard(lock_);
    return applyResults_;
  }

 private:
  mutable std::mutex lock_;
  std::optional<MediaProxy> proxy_;
  std::optional<MediaProxyCredentials> keychain_;
  bool defer_ = false;
  std::vector<std::function<void()>> pending_;
  std::vector<bool> applyResults_;
};

class FakeScreenSleep final : public ScreenSleep {
 public:
  bool wasWokenRecently(double seconds) override {
    std::lock_guard<std::mutex> guard(lock_);
    askedWithin_.push_back(seconds);
    return wokeRecently_;
  }
  void wakeDisplay() override {
    std::lock_guard<std::mutex> guard(lock_);
    ++wakes_;
  }
  void setWokeRecently(bool value) {
    std::lock_guard<std::mutex> guard(lock_);
    wokeRecently_ = value;
  }
  int wakes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return wakes_;
  }
  std::vector<double> askedWithin() const {
    std::lock_guard<std::mutex> guard(lock_);
    return askedWithin_;
  }

 private:
  mutable std::mutex lock_;
  bool wokeRecently_ = false;
  int wakes_ = 0;
  std::vector<double> askedWithin_;
};

}  // namespace orvanta
