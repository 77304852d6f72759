#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/media_framework.h"

namespace platform {

// A media framework that records every call and lets tests refuse creation. The delegate passed at creation
// is kept so tests can call back as the framework would.
class FakeMediaFramework final : public MediaFramework {
 public:
  struct Shared;

  struct Record {
    std::vector<std::string> calls;  // "switchScreen 7 1920 1080 15", "setStreamingMode 1", "start", ...
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> frames;
  };

  class Track final : public ScreenTrack {
   public:
    explicit Track(std::shared_ptr<FakeMediaFramework::Shared> shared) : shared_(std::move(shared)) {}
    void switchScreen(uint32_t id, int w, int h, int fps) override {
      add("switchScreen " + std::to_string(id) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
          std::to_string(fps));
    }
    void setStreamingMode(int mode) override { add("setStreamingMode " + std::to_string(mode)); }
    void start() override { add("start"); }
    void pause() override { add("pause"); }
    void setOutputFormat(int w, int h, int fps) override {
      add("setOutputFormat " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(fps));
    }
    void excludeWindow(uint32_t id) override { add("excludeWindow " + std::to_string(id)); }
    void getFrameSize(uint64_t& w, uint64_t& h) override {
      std::lock_guard<std::mutex> guard(shared_->lock);
      w = shared_->frameWidth;
      h = shared_->frameHeight;
    }
    void sendARGBFrame(std::shared_ptr<const std::vector<uint8_t>> data, int w, int h) override {
      std::lock_guard<std::mutex> guard(shared_->lock);
      shared_->record.calls.push_back("sendARGBFrame " + std::to_string(w) + " " + std::to_string(h));
      shared_->record.frames.push_back(std::move(data));
    }

   private:
    void add(std::string call) {
      std::lock_guard<std::mutex> guard(shared_->lock);
      shared_->record.calls.push_back(std::move(call));
    }
    std::shared_ptr<FakeMediaFramework::Shared> shared_;
  };

  class Service final : public MediaFrameworkService {
   public:
    explicit Service(std::shared_ptr<FakeMediaFramework::Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<ScreenTrack> createScreenTrack(const ScreenTrackOptions& options) override {
      std::lock_guard<std::mutex> guard(shared_->lock);
      shared_->record.calls.push_back("createScreenTrack " + std::to_string(options.ipcRole));
      if (shared_->refuseTrack)
        return nullptr;
      ++shared_->tracksCreated;
      return std::make_shared<Track>(shared_);
    }
    bool handleChannelMessage(const std::string& message) override {
      std::lock_guard<std::mutex> guard(shared_->lock);
      shared_->record.calls.push_back("handleChannelMessage " + message);
      return shared_->acceptMessages;
    }

   private:
    std::shared_ptr<FakeMediaFramework::Shared> shared_;
  };

  struct Shared {
    std::mutex lock;
    Record record;
    bool refuseService = false;
    bool refuseTrack = false;
    bool acceptMessages = true;
    int servicesCreated = 0;
    int tracksCreated = 0;
    uint64_t frameWidth = 0;
    uint64_t frameHeight = 0;
    std::vector<MediaConfiguration> configurations;
    std::weak_ptr<MediaFrameworkDelegate> delegate;
  };

  std::shared_ptr<MediaFrameworkService> createService(
      const MediaConfiguration& configuration,
      std::weak_ptr<MediaFrameworkDelegate> delegate) override {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->record.calls.push_back("createService");
    shared_->configurations.push_back(configuration);
    shared_->delegate = delegate;
    if (shared_->refuseService)
      return nullptr;
    ++shared_->servicesCreated;
    return std::make_shared<Service>(shared_);
  }

  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->record.calls;
  }
  void clearCalls() {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->record.calls.clear();
  }
  size_t frameCount() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->record.frames.size();
  }
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> frames() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->record.frames;
  }
  int servicesCreated() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->servicesCreated;
  }
  int tracksCreated() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->tracksCreated;
  }
  std::vector<MediaConfiguration> configurations() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->configurations;
  }
  std::shared_ptr<MediaFrameworkDelegate> delegate() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->delegate.lock();
  }
  void refuseService(bool refuse) {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->refuseService = refuse;
  }
  void refuseTrack(bool refuse) {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->refuseTrack = refuse;
  }
  void setAcceptMessages(bool accept) {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->acceptMessages = accept;
  }
  void setFrameSize(uint64_t w, uint64_t h) {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->frameWidth = w;
    shared_->frameHeight = h;
  }

 private:
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace platform
